#include "engine/core/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <limits>
#include <mutex>
#include <set>
#include <stdexcept>
#include <vector>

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

// Temporary files this process is writing now (by their number, unique in the process), and the
// paths whose stale ones are already gone. A replace of a path already swept takes no heap.
struct Temporaries {
  std::mutex mutex;
  std::vector<unsigned> inFlight;
  std::set<std::string, std::less<>> swept;

  Temporaries() { inFlight.reserve(32); }
  // Marks `path` swept; answers whether it was not yet.
  bool MarkSwept(const std::string& path) {
    if (swept.find(path) != swept.end()) return false;
    swept.insert(path);
    return true;
  }
};
Temporaries& OurTemporaries() {
  static Temporaries* temporaries = new Temporaries;  // outlives every static that may still save
  return *temporaries;
}

// The process id in a temporary file's name "<name>.tmp<pid>-<number>", or -1 when `file` is not
// named so; `number` gets the number after the dash.
long TemporaryPid(std::string_view file, std::string_view name, unsigned long* number = nullptr) {
  const std::string_view tag = ".tmp";
  if (file.size() <= name.size() + tag.size() || file.substr(0, name.size()) != name ||
      file.substr(name.size(), tag.size()) != tag)
    return -1;
  std::string_view rest = file.substr(name.size() + tag.size());
  size_t dash = rest.find('-');
  if (dash == 0 || dash == std::string_view::npos || dash + 1 == rest.size() || dash > 9) return -1;
  for (size_t i = 0; i < rest.size(); ++i)
    if (i != dash && (rest[i] < '0' || rest[i] > '9')) return -1;
  long pid = 0;
  std::from_chars(rest.data(), rest.data() + dash, pid);
  if (number) {
    *number = 0;
    std::from_chars(rest.data() + dash + 1, rest.data() + rest.size(), *number);
  }
  return pid;
}

// Flushes the folder holding `file` (a path as text; "." when it names no folder).
void FlushFolderOf(std::string_view file) {
  char folder[PATH_MAX];
  const size_t slash = file.rfind('/');
  if (slash == std::string_view::npos) {
    std::memcpy(folder, ".", 2);
  } else {
    const size_t n = std::min(slash == 0 ? size_t{1} : slash, sizeof folder - 1);
    std::memcpy(folder, file.data(), n);
    folder[n] = '\0';
  }
  int fd = ::open(folder, O_RDONLY | O_DIRECTORY);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}
}  // namespace

void WriteAtomically(const std::filesystem::path& path, std::string_view contents) {
  // Names and lists without the heap once the path has been swept: a settings save in play costs
  // no allocation.
  static std::atomic<unsigned> counter{0};
  const unsigned number = counter.fetch_add(1);
  char temp[PATH_MAX + 32];
  const int length =
      std::snprintf(temp, sizeof temp, "%s.tmp%ld-%u", path.c_str(), static_cast<long>(::getpid()), number);
  if (length < 0 || static_cast<size_t>(length) >= sizeof temp) {
    errno = ENAMETOOLONG;
    throw Failure(path, "cannot name a temporary file");
  }
  bool sweep = false;
  {
    Temporaries& ours = OurTemporaries();
    std::lock_guard<std::mutex> lock(ours.mutex);
    ours.inFlight.push_back(number);
    sweep = ours.MarkSwept(path.native());
  }
  struct Done {
    unsigned number;
    ~Done() {
      Temporaries& ours = OurTemporaries();
      std::lock_guard<std::mutex> lock(ours.mutex);
      auto it = std::find(ours.inFlight.begin(), ours.inFlight.end(), number);
      if (it == ours.inFlight.end()) return;
      *it = ours.inFlight.back();
      ours.inFlight.pop_back();
    }
  } done{number};
  if (sweep) RemoveStaleTemporaries(path);

  int fd = ::open(temp, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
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
    if (std::rename(temp, path.c_str()) != 0) throw Failure(path, "rename failed");
  } catch (...) {
    if (fd >= 0) ::close(fd);
    ::unlink(temp);
    throw;
  }
  FlushFolderOf(path.native());
}

void RemoveStaleTemporaries(const std::filesystem::path& path) {
  const std::string name = path.filename().string();
  if (name.empty()) return;
  const std::filesystem::path folder = path.parent_path().empty() ? "." : path.parent_path();
  const long self = static_cast<long>(::getpid());
  {
    Temporaries& ours = OurTemporaries();
    std::lock_guard<std::mutex> lock(ours.mutex);
    ours.MarkSwept(path.native());
  }
  std::error_code ec;
  std::filesystem::directory_iterator it(folder, ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    const std::string file = it->path().filename().string();
    unsigned long number = 0;
    const long pid = TemporaryPid(file, name, &number);
    if (pid <= 0) continue;
    std::error_code status;
    if (!it->is_regular_file(status) || it->is_symlink(status)) continue;
    if (pid == self) {
      Temporaries& ours = OurTemporaries();
      std::lock_guard<std::mutex> lock(ours.mutex);
      if (std::find(ours.inFlight.begin(), ours.inFlight.end(), number) != ours.inFlight.end()) continue;
    } else if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) {
      continue;  // a live process (or one we may not signal) may be writing it
    }
    std::error_code ignored;
    std::filesystem::remove(it->path(), ignored);
  }
}

std::string ReadAll(const std::filesystem::path& path) {
  return ReadAll(path, std::numeric_limits<size_t>::max());
}

std::string ReadAll(const std::filesystem::path& path, size_t maxBytes) {
  // Plain reads, so that a failing read (a folder, an I/O error) is told apart from the end of
  // the file; a stream would report both as the end.
  auto failure = [&path] {
    return std::runtime_error("cannot read " + path.string() + " (" + std::strerror(errno) + ")");
  };
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw failure();
  auto tooBig = [&path, maxBytes](const std::string& size) {
    return std::runtime_error(path.string() + " is too large (" + size + "; at most " + std::to_string(maxBytes) +
                              " bytes are read)");
  };
  struct stat info {};
  if (::fstat(fd, &info) == 0 && info.st_size > 0 && static_cast<unsigned long long>(info.st_size) > maxBytes) {
    ::close(fd);
    throw tooBig(std::to_string(info.st_size) + " bytes");
  }
  std::string contents;
  char buffer[64 * 1024];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n == 0) break;
    if (n > 0 && contents.size() + static_cast<size_t>(n) > maxBytes) {
      ::close(fd);
      throw tooBig("more than the limit");
    }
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
