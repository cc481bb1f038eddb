/*
 * Hands each log line to the registered captures and, while echo is on, to stderr. One LogState,
 * made on first use, holds the capture list, the echo flag and the mutex, which guards them and
 * the lines inside each capture. A LogCapture registers itself when constructed and leaves the
 * list when destroyed, so the list can hold plain pointers.
 */
#include "engine/core/Log.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace engine {

struct LogState {
  std::mutex mutex;
  std::vector<LogCapture*> captures;
  bool echo = true;

  static LogState& Get() {
    static LogState state;
    return state;
  }
  // Reaches the private lines_ through LogCapture's friend declaration. The caller must hold the
  // mutex.
  static void Append(LogCapture& capture, LogLevel level, std::string_view text) {
    capture.lines_.push_back({level, std::string(text)});
  }
};

const char* ToString(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "?";
}

namespace Log {

void Write(LogLevel level, std::string_view text) {
  LogState& state = LogState::Get();
  // Held through the echo too, so captures and stderr get the lines of different threads in the
  // same order. The mutex is not recursive: nothing called under it may log.
  std::lock_guard lock(state.mutex);
  for (LogCapture* capture : state.captures) LogState::Append(*capture, level, text);
  if (state.echo) {
    std::fprintf(stderr, "[%s] %.*s\n", ToString(level), static_cast<int>(text.size()), text.data());
  }
}

void Prepare() { LogState::Get(); }

void Info(std::string_view text) { Write(LogLevel::Info, text); }
void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Error(std::string_view text) { Write(LogLevel::Error, text); }

void SetEchoToStderr(bool echo) {
  LogState& state = LogState::Get();
  std::lock_guard lock(state.mutex);
  state.echo = echo;
}

}  // namespace Log

LogCapture::LogCapture() {
  LogState& state = LogState::Get();
  std::lock_guard lock(state.mutex);
  state.captures.push_back(this);
}

// Waits for a Write in progress on another thread, so none can still be appending to lines_ when
// the members are destroyed.
LogCapture::~LogCapture() {
  LogState& state = LogState::Get();
  std::lock_guard lock(state.mutex);
  state.captures.erase(std::remove(state.captures.begin(), state.captures.end(), this), state.captures.end());
}

// Returns a copy made under the lock, because a Write on another thread may grow lines_ at any
// time.
std::vector<LogLine> LogCapture::Lines() const {
  std::lock_guard lock(LogState::Get().mutex);
  return lines_;
}

std::vector<std::string> LogCapture::Texts() const {
  std::lock_guard lock(LogState::Get().mutex);
  std::vector<std::string> out;
  for (const LogLine& line : lines_) out.push_back(line.text);
  return out;
}

std::vector<std::string> LogCapture::Texts(LogLevel level) const {
  std::lock_guard lock(LogState::Get().mutex);
  std::vector<std::string> out;
  for (const LogLine& line : lines_)
    if (line.level == level) out.push_back(line.text);
  return out;
}

// Matches a whole line exactly, not a part of one.
bool LogCapture::Contains(std::string_view text) const {
  std::lock_guard lock(LogState::Get().mutex);
  return std::any_of(lines_.begin(), lines_.end(), [&](const LogLine& l) { return l.text == text; });
}

bool LogCapture::Contains(LogLevel level, std::string_view text) const {
  std::lock_guard lock(LogState::Get().mutex);
  return std::any_of(lines_.begin(), lines_.end(),
                     [&](const LogLine& l) { return l.level == level && l.text == text; });
}

size_t LogCapture::Count() const {
  std::lock_guard lock(LogState::Get().mutex);
  return lines_.size();
}

void LogCapture::Clear() {
  std::lock_guard lock(LogState::Get().mutex);
  lines_.clear();
}

}  // namespace engine
