#pragma once
// The arithmetic and the history file of `beltway --bench`, apart from the game so they can be
// tested alone: percentiles of frame times, the machine's name for its history file, and appending
// one row to that file.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace beltway {

// The p-th percentile (p in [0, 100]) of `values`, interpolated linearly between the two nearest
// ranks (so p = 50 is the median, the mean of the middle two for an even count). 0 for no values.
double Percentile(std::vector<double> values, double p);

// The exponent k of the power law y = c x^k fitted to `points` (x, y) by least squares on their
// logarithms: 1 for a cost that grows as the count does, 2 for one that grows as its square. Points
// with x or y not above 0 are left out; NaN when fewer than two distinct x remain.
double PowerFitExponent(const std::vector<std::pair<double, double>>& points);

// The file name of a machine's history, without extension: its CPU model in lower-case words
// joined by '-', then the number of cores ("amd-ryzen-7-5800x-16c"). Only [a-z0-9-]: it never
// names a path. An empty model reads "unknown-cpu".
std::string MachineSlug(const std::string& cpuModel, unsigned cores);

// The CPU model of this machine as the system names it ("" when it cannot be read).
std::string CpuModel();

// Appends `row` (one CSV line, without its newline) to `file`, writing `header` first when the file
// does not exist yet or is empty; the folder is created when needed. A file whose first line is
// another header is left untouched: false, with `error` saying so (its rows are not mixed with rows
// of other columns). False with `error` also when the file cannot be written. Rows already there
// are never changed.
bool AppendCsvRow(const std::filesystem::path& file, const std::string& header, const std::string& row,
                  std::string& error);

}  // namespace beltway
