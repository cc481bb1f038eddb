#include "engine/analytics/JsonLinesAnalytics.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <nlohmann/json.hpp>
#include <system_error>

#include "engine/core/JsonText.h"
#include "engine/core/Log.h"
#include "engine/scene/Engine.h"

namespace engine {

namespace {

// "2025-03-01T12:00:00.250Z" appended to `out`.
void AppendUtcTimestamp(std::string& out, int64_t unixMillis) {
  int64_t seconds = unixMillis / 1000, millis = unixMillis % 1000;
  if (millis < 0) millis += 1000, seconds -= 1;
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm utc{};
  gmtime_r(&t, &utc);
  char text[80];
  const int n = std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900,
                              utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec,
                              static_cast<int>(millis));
  out.append(text, static_cast<size_t>(std::clamp(n, 0, static_cast<int>(sizeof text) - 1)));
}

// The double nearest to the float's shortest decimal text, so the line shows 0.1, not 0.100000001.
double ShortestDecimal(float value) {
  char text[32];
  auto [end, ec] = std::to_chars(text, text + sizeof text, value);
  if (ec != std::errc()) return value;
  *end = '\0';
  return std::strtod(text, nullptr);
}

int Retried(ssize_t n) {
  return n < 0 && errno == EINTR;
}

// Cuts the file open as `fd`, of `size` bytes, back to just after its last newline, so that a
// line torn by a failed write (a full disk, a kill, in this run or an earlier one) is never
// continued by the next line. Answers the size kept, or -1 (errno set) when the file could not be
// read or cut. Reads backwards from the end in a buffer on the stack.
off_t CutToWholeLines(int fd, off_t size, const std::filesystem::path& file) {
  char tail[4096];
  ssize_t n;
  do n = ::pread(fd, tail, 1, size - 1);
  while (Retried(n));
  if (n == 1 && tail[0] == '\n') return size;  // the usual case: nothing torn
  off_t end = size, keep = 0;
  while (end > 0 && keep == 0) {
    const off_t from = std::max<off_t>(0, end - static_cast<off_t>(sizeof tail));
    const size_t want = static_cast<size_t>(end - from);
    do n = ::pread(fd, tail, want, from);
    while (Retried(n));
    if (n != static_cast<ssize_t>(want)) {
      if (n >= 0) errno = EIO;
      return -1;
    }
    for (size_t i = want; i-- > 0;)
      if (tail[i] == '\n') {
        keep = from + static_cast<off_t>(i) + 1;
        break;
      }
    end = from;
  }
  if (keep == size) return size;
  if (::ftruncate(fd, keep) != 0) return -1;
  Log::Warning("The analytics file " + file.string() + " ended in a torn line of " +
               std::to_string(size - keep) +
               " bytes (a write that failed); it was cut back to its last whole line");
  return keep;
}

// Cuts a torn last line off `file`, if the file is there (the writer's first step).
void RepairTornLine(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return;  // none yet, or unwritable: the first append reports it
  struct stat status {};
  if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) CutToWholeLines(fd, status.st_size, file);
  ::close(fd);
}

// Appends `text` (whole lines) to `file`; one error line when writing starts failing. The file
// holds whole lines only, before and after: a torn last line is cut off first, and a write that
// stops short (a full disk) is cut back to the last line it wrote whole. The writer is the file's
// only one.
void AppendText(const std::filesystem::path& file, std::string_view text, uint64_t lines, bool& failing) {
  int error = 0;
  const int fd = ::open(file.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = errno;
  } else {
    struct stat status {};
    off_t start = ::fstat(fd, &status) == 0 ? status.st_size : -1;
    if (start > 0) start = CutToWholeLines(fd, start, file);
    if (start < 0) {
      error = errno;
    } else {
      size_t written = 0;
      while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (Retried(n)) continue;
        if (n <= 0) {
          error = n < 0 ? errno : EIO;
          break;
        }
        written += static_cast<size_t>(n);
      }
      if (error && written > 0) {
        const size_t whole = text.substr(0, written).rfind('\n');
        const off_t keep = start + static_cast<off_t>(whole == std::string_view::npos ? 0 : whole + 1);
        // If even this fails, the next append's cut finds the torn line.
        if (keep != start + static_cast<off_t>(written)) (void)::ftruncate(fd, keep);
      }
    }
    if (::close(fd) != 0 && !error) error = errno;
  }
  if (error) {
    if (!failing)
      Log::Error("Analytics events cannot be written to " + file.string() + " (" +
                 std::error_code(error, std::generic_category()).message() + "); " + std::to_string(lines) +
                 " dropped");
    failing = true;
  } else {
    failing = false;
  }
}

// The C library reads its time-zone data on the first conversion of a time: done once here, so the
// first event does not pay for it.
void LoadTimeZoneData() {
  const std::time_t zero = 0;
  std::tm utc{};
  gmtime_r(&zero, &utc);
}

}  // namespace

#ifdef __EMSCRIPTEN__
// A browser page has one thread: Send appends at once (to the in-memory file system, which does not
// block), and there is no writer.
JsonLinesAnalytics::JsonLinesAnalytics(std::filesystem::path file) : file_(std::move(file)) {
  LoadTimeZoneData();
  RepairTornLine(file_);
  queue_.reserve(kQueueBytes);
}
#else
JsonLinesAnalytics::JsonLinesAnalytics(std::filesystem::path file)
    : file_(std::move(file)), writer_([this] { Run(); }) {
  LoadTimeZoneData();
  // The writer touches its batch only after a Send, which cannot come before this.
  std::lock_guard<std::mutex> lock(mutex_);
  queue_.reserve(kQueueBytes);
  writing_.reserve(kQueueBytes);
}
#endif

JsonLinesAnalytics::~JsonLinesAnalytics() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_one();
  if (writer_.joinable()) writer_.join();
}

void JsonLinesAnalytics::AppendLine(std::string& out, const AnalyticsEvent& event, int64_t unixMillis,
                                    const double* gameTime) {
  const bool finished = event.kind == AnalyticsEvent::Kind::GameFinished;
  out += finished ? R"({"event":"game_finished","time":")" : R"({"event":"game_started","time":")";
  AppendUtcTimestamp(out, unixMillis);
  out += R"(","gameTime":)";
  if (gameTime)
    AppendJsonNumber(out, *gameTime);
  else
    out += "null";
  if (finished) {
    out += R"(,"levelComplete":)";
    out += event.levelComplete ? "true" : "false";
    out += R"(,"score":)";
    AppendJsonNumber(out, ShortestDecimal(event.score));
  }
  out += R"(,"levelNumber":)";
  // Text that is not UTF-8 is replaced rather than refused: an event is never lost to a bad name.
  AppendJsonString(out, event.levelNumber);
  out += R"(,"eventProperties":)";
  if (event.eventProperties.is_null())
    out += "{}";
  else
    out += event.eventProperties.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  out += '}';
}

std::string JsonLinesAnalytics::FormatLine(const AnalyticsEvent& event, int64_t unixMillis,
                                           const double* gameTime) {
  std::string line;
  AppendLine(line, event, unixMillis, gameTime);
  return line;
}

void JsonLinesAnalytics::Send(const AnalyticsEvent& event) {
  const int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
  const double gameTime = Engine::HasCurrent() ? Engine::Current().clock().time : 0.0;
  const double* shownTime = Engine::HasCurrent() ? &gameTime : nullptr;
#ifdef __EMSCRIPTEN__
  static bool failing = false;
  std::lock_guard<std::mutex> lock(mutex_);
  queue_.clear();
  AppendLine(queue_, event, now, shownTime);
  queue_ += '\n';
  AppendText(file_, queue_, 1, failing);
  queued_++;
  finished_++;
  return;
#else
  {
    std::lock_guard<std::mutex> lock(mutex_);
    AppendLine(queue_, event, now, shownTime);
    queue_ += '\n';
    queueLines_++;
    queued_++;
  }
  wake_.notify_one();
#endif
}

void JsonLinesAnalytics::Flush() {
  std::unique_lock<std::mutex> lock(mutex_);
  const uint64_t target = queued_;
  done_.wait(lock, [&] { return finished_ >= target; });
}

void JsonLinesAnalytics::Run() {
  RepairTornLine(file_);  // a line an earlier run tore stays no longer than this
  std::string& batch = writing_;
  bool failing = false;
  for (;;) {
    uint64_t lines = 0;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [&] { return stop_ || queueLines_ > 0; });
      if (queueLines_ == 0) break;  // stopping, and everything is written
      batch.swap(queue_);
      lines = queueLines_;
      queueLines_ = 0;
    }
    AppendText(file_, batch, lines, failing);
    batch.clear();
    {
      std::lock_guard<std::mutex> lock(mutex_);
      finished_ += lines;
    }
    done_.notify_all();
  }
}

}  // namespace engine
