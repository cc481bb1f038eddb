#pragma once
// Internal to the savers: the file work and failure reporting they share. Not part of the
// toolkit's interface.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace EngineExtensions::detail {

// Writes an error line of `prefix` followed by the message of the exception being handled, then
// raises that exception again. Call only from inside a catch block.
[[noreturn]] void LogAndRethrow(std::string_view prefix);

// Whether a file is at `path`; raises when that cannot be told (so a record is never rebuilt
// over a file that is only unreadable).
bool FileExists(const std::string& path);

// Removes the file at `path` if there is one.
void DeleteIfExists(const std::string& path);

// A file opened for overwriting in place: created when absent, never truncated, so the bytes of
// an earlier, longer content stay after the new ones. Closed when it goes.
class InPlaceFile {
 public:
  explicit InPlaceFile(const std::string& path);  // raises std::system_error when it cannot open
  ~InPlaceFile();
  InPlaceFile(const InPlaceFile&) = delete;
  InPlaceFile& operator=(const InPlaceFile&) = delete;

  // Writes `bytes` from the first byte of the file on.
  void Write(const std::vector<std::uint8_t>& bytes);
  void Close();

 private:
  std::string path_;
  int fd_ = -1;
};

// The whole content of the file at `path` into `out`; answers false when there is no file.
// Raises std::system_error when the file cannot be opened or read (a folder at the path).
bool ReadExisting(const std::string& path, std::string& out);

// Raises std::runtime_error when `data` (one value in `format`; bytes after it are ignored for
// CBOR) nests lists and objects deeper than kMaxRecordDepth. Data that is not well formed passes:
// the reader reports it.
void CheckNesting(std::string_view data, nlohmann::json::input_format_t format);

// Raises std::domain_error naming the first field of `record` that holds NaN or an infinity,
// which JSON text cannot hold (the library would write null, and no load would read it).
void CheckFinite(const nlohmann::json& record);

}  // namespace EngineExtensions::detail
