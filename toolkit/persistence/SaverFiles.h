#pragma once
// Internal to the savers: the file work and failure reporting they share. Not part of the
// toolkit's interface.

#include <cstdint>
#include <fstream>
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

// Opens an existing file for binary reading; raises std::system_error when it cannot.
std::ifstream OpenForReading(const std::string& path);

// Raises std::domain_error naming the first field of `record` that holds NaN or an infinity,
// which JSON text cannot hold (the library would write null, and no load would read it).
void CheckFinite(const nlohmann::json& record);

}  // namespace EngineExtensions::detail
