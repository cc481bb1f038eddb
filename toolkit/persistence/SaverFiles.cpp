/*
 * Gives the savers their file access, record checks and failure reporting. CheckNesting streams
 * raw data through a parser callback before a tree is built from it, while CheckFinite recurses
 * over a built tree before it becomes JSON text. Both report by throwing, and LogAndRethrow,
 * called from a saver's catch block, logs such a failure and passes it on.
 */
#include "toolkit/persistence/SaverFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "engine/core/Log.h"
#include "toolkit/persistence/ISaver.h"

namespace EngineExtensions::detail {

namespace {

// Follows the nesting of a document as it is parsed and stops the parser past the limit, before
// the reader recurses any deeper.
class DepthCheck final : public nlohmann::json_sax<nlohmann::json> {
 public:
  bool tooDeep = false;

  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return Enter(); }
  bool key(string_t&) override { return true; }
  bool end_object() override { return Leave(); }
  bool start_array(std::size_t) override { return Enter(); }
  bool end_array() override { return Leave(); }
  // Returning false ends the parse with tooDeep still unset, which is how malformed data gets past
  // CheckNesting.
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

 private:
  bool Enter() {
    // The count includes the level being opened: with a limit of 256, the 256th nested list passes
    // and the 257th sets tooDeep and stops the parser.
    if (++depth_ <= kMaxRecordDepth) return true;
    tooDeep = true;
    return false;
  }
  bool Leave() {
    --depth_;
    return true;
  }
  int depth_ = 0;
};

// Depth-first search that builds the path on the way down, so the first bad number is reported as,
// say, "best.times[2]". The root has an empty path, which keeps a leading dot off top-level names.
void FindNonFinite(const nlohmann::json& value, const std::string& field) {
  if (value.is_number_float() && !std::isfinite(value.get<double>())) {
    const double d = value.get<double>();
    throw std::domain_error("field \"" + field + "\" is " +
                            (std::isnan(d) ? "NaN" : d > 0 ? "Infinity" : "-Infinity") +
                            ", which JSON cannot hold");
  }
  if (value.is_object()) {
    for (auto it = value.begin(); it != value.end(); ++it)
      FindNonFinite(it.value(), field.empty() ? it.key() : field + "." + it.key());
  } else if (value.is_array()) {
    for (std::size_t i = 0; i < value.size(); ++i) FindNonFinite(value[i], field + "[" + std::to_string(i) + "]");
  }
}

}  // namespace

void LogAndRethrow(std::string_view prefix) {
  std::string line(prefix);
  try {
    // Rethrowing here only recovers the message. Once the inner handler ends, the caller's
    // exception is current again, so the last throw raises the original with its type intact. With
    // no exception being handled, this would terminate the program.
    throw;
  } catch (const std::exception& e) {
    line += e.what();
  } catch (...) {
    line += "unknown failure";
  }
  engine::Log::Error(line);
  throw;
}

bool FileExists(const std::string& path) {
  return std::filesystem::exists(path);
}

void DeleteIfExists(const std::string& path) {
  if (std::filesystem::exists(path)) std::filesystem::remove(path);
}

bool ReadExisting(const std::string& path, std::string& out) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // Only a missing file answers false; a denied permission, for example, raises, so it can't
    // pass for "no record yet". Up to here `out` is untouched.
    if (errno == ENOENT) return false;
    throw std::system_error(errno, std::generic_category(), "cannot open " + path);
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    // A folder can be opened read-only, so success of open proves little; the type is checked on
    // the descriptor and a folder gives EISDIR.
    const int error = S_ISREG(info.st_mode) ? errno : S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    ::close(fd);
    throw std::system_error(error, std::generic_category(), "cannot open " + path);
  }
  out.clear();
  char buffer[64 * 1024];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      // Kept before close, which may overwrite errno.
      const int error = errno;
      ::close(fd);
      throw std::system_error(error, std::generic_category(), "cannot read " + path);
    }
    out.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fd);
  return true;
}

void CheckNesting(std::string_view data, nlohmann::json::input_format_t format) {
  DepthCheck check;
  // JSON must end after its one value, while CBOR may have bytes following it. The parse result is
  // ignored on purpose: only tooDeep counts here.
  const bool strict = format == nlohmann::json::input_format_t::json;
  nlohmann::json::sax_parse(data.begin(), data.end(), &check, format, strict);
  if (check.tooDeep)
    throw std::runtime_error("the record is nested deeper than " + std::to_string(kMaxRecordDepth) + " levels");
}

void CheckFinite(const nlohmann::json& record) { FindNonFinite(record, ""); }

}  // namespace EngineExtensions::detail
