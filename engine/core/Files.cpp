#include "engine/core/Files.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace engine::files {

namespace {
std::function<void(std::string_view)>& WriteHook() {
  static std::function<void(std::string_view)> hook;
  return hook;
}

std::runtime_error Failure(const std::filesystem::path& path, std::string_view what) {
  return std::runtime_error("cannot write " + path.string() + ": " + std::string(what) + " (" +
                            std::strerror(errno) + ")");
}

void FlushFolder(const std::filesystem::path& folder) {
  int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}
}  // namespace

void WriteAtomically(const std::filesystem::path& path, std::string_view contents) {
  static std::atomic<unsigned> counter{0};
  std::filesystem::path folder = path.parent_path();
  std::filesystem::path temp = path;
  temp += ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(counter.fetch_add(1));

  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) throw Failure(path, "cannot create temporary file");
  try {
    size_t written = 0;
    while (written < contents.size()) {
      ssize_t n = ::write(fd, contents.data() + written, contents.size() - written);
      if (n < 0) {
        if (errno == EINTR) continue;
        throw Failure(path, "write failed");
      }
      written += static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0) throw Failure(path, "flush failed");
    if (::close(fd) != 0) {
      fd = -1;
      throw Failure(path, "close failed");
    }
    fd = -1;
    if (WriteHook()) WriteHook()("temp-written");
    if (WriteHook()) WriteHook()("before-rename");
    if (std::rename(temp.c_str(), path.c_str()) != 0) throw Failure(path, "rename failed");
  } catch (...) {
    if (fd >= 0) ::close(fd);
    std::error_code ignored;
    std::filesystem::remove(temp, ignored);
    throw;
  }
  FlushFolder(folder);
}

std::string ReadAll(const std::filesystem::path& path) {
  // Plain reads, so that a failing read (a folder, an I/O error) is told apart from the end of
  // the file; a stream would report both as the end.
  auto failure = [&path] {
    return std::runtime_error("cannot read " + path.string() + " (" + std::strerror(errno) + ")");
  };
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw failure();
  std::string contents;
  char buffer[64 * 1024];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      std::runtime_error error = failure();
      ::close(fd);
      throw error;
    }
    contents.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return contents;
}

namespace testing {
void SetWriteHook(std::function<void(std::string_view)> hook) { WriteHook() = std::move(hook); }
}  // namespace testing

}  // namespace engine::files
