/*
 * Works out the summary figures of a benchmark run and keeps rows of them in a CSV history. The
 * functions share no state and need no order of calls; only CpuModel and AppendCsvRow touch the
 * file system. CpuModel answers an empty string when it finds no name, which MachineSlug accepts.
 */
#include "app/BenchFigures.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>

namespace beltway {

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  // Four values at p = 95 give rank 0.95 * 3 = 2.85, between indexes 2 and 3, so {10, 20, 30, 40}
  // answers 30 + 10 * 0.85 = 38.5.
  const double rank = std::clamp(p, 0.0, 100.0) / 100.0 * static_cast<double>(values.size() - 1);
  const size_t below = static_cast<size_t>(std::floor(rank));
  const size_t above = std::min(below + 1, values.size() - 1);
  const double t = rank - static_cast<double>(below);
  return values[below] + (values[above] - values[below]) * t;
}

double PowerFitExponent(const std::vector<std::pair<double, double>>& points) {
  double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (const auto& [x, y] : points) {
    if (!(x > 0) || !(y > 0)) continue;
    const double lx = std::log(x), ly = std::log(y);
    n += 1, sx += lx, sy += ly, sxx += lx * lx, sxy += lx * ly;
  }
  // This is n squared times the variance of log x, so the limit below scales with n squared too.
  // Equal x values would otherwise divide by about zero.
  const double spread = n * sxx - sx * sx;
  if (n < 2 || !(spread > 1e-12 * n * n)) return std::nan("");
  return (n * sxy - sx * sy) / spread;
}

std::string MachineSlug(const std::string& cpuModel, unsigned cores) {
  std::string slug;
  for (char c : cpuModel) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (std::isalnum(u) && u < 128) {
      slug += static_cast<char>(std::tolower(u));
    } else if (!slug.empty() && slug.back() != '-') {
      // A run of other characters gives one dash, and none at the start: "Model X(2) 3.5" becomes
      // "model-x-2-3-5".
      slug += '-';
    }
  }
  while (!slug.empty() && slug.back() == '-') slug.pop_back();
  if (slug.empty()) slug = "unknown-cpu";
  return slug + "-" + std::to_string(cores) + "c";
}

std::string CpuModel() {
  std::ifstream in("/proc/cpuinfo");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("model name", 0) != 0) continue;
    const size_t colon = line.find(':');
    if (colon == std::string::npos) break;
    const size_t start = line.find_first_not_of(" \t", colon + 1);
    return start == std::string::npos ? std::string() : line.substr(start);
  }
  return {};
}

bool AppendCsvRow(const std::filesystem::path& file, const std::string& header, const std::string& row,
                  std::string& error) {
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  bool fresh = true, endsInNewline = true;
  {
    std::ifstream in(file, std::ios::binary);
    std::string first;
    if (in && std::getline(in, first)) {
      fresh = false;
      // Reading a first line that has no newline sets the end-of-file flag, which must be cleared
      // before the seek to the last byte.
      in.clear();
      in.seekg(-1, std::ios::end);
      char last = '\n';
      if (in.get(last)) endsInNewline = last == '\n';
      if (!first.empty() && first.back() == '\r') first.pop_back();
      if (first != header) {
        error = "the history " + file.string() + " has other columns than this build writes; left as it is";
        return false;
      }
    }
  }
  // A last row cut short (a run killed while writing) is ended first, so the new row stands alone.
  std::string text = fresh ? header + "\n" : endsInNewline ? std::string() : std::string("\n");
  text += row + "\n";
  std::ofstream out(file, fresh ? std::ios::binary | std::ios::trunc : std::ios::binary | std::ios::app);
  out << text;
  // Closed before the test, so that a failed flush is reported too.
  out.close();
  if (!out) {
    error = "cannot write the history " + file.string();
    return false;
  }
  return true;
}

}  // namespace beltway
