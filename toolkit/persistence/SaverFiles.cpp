#include "toolkit/persistence/SaverFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <exception>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "engine/core/Log.h"

namespace EngineExtensions::detail {

namespace {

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

InPlaceFile::InPlaceFile(const std::string& path) : path_(path) {
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd_ < 0) throw std::system_error(errno, std::generic_category(), "cannot open " + path);
}

InPlaceFile::~InPlaceFile() {
  if (fd_ >= 0) ::close(fd_);
}

void InPlaceFile::Write(const std::vector<std::uint8_t>& bytes) {
  size_t written = 0;
  while (written < bytes.size()) {
    ssize_t n = ::pwrite(fd_, bytes.data() + written, bytes.size() - written, static_cast<off_t>(written));
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category(), "cannot write " + path_);
    }
    written += static_cast<size_t>(n);
  }
}

void InPlaceFile::Close() {
  int fd = fd_;
  fd_ = -1;
  if (fd >= 0 && ::close(fd) != 0)
    throw std::system_error(errno, std::generic_category(), "cannot close " + path_);
}

std::ifstream OpenForReading(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::system_error(errno, std::generic_category(), "cannot open " + path);
  return in;
}

void CheckFinite(const nlohmann::json& record) { FindNonFinite(record, ""); }

}  // namespace EngineExtensions::detail
