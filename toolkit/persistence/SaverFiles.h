#pragma once
// Internal to the savers: the file work and failure reporting they share. Not part of the
// toolkit's interface.

#include <string>
#include <string_view>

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
