#pragma once
// The engine's log: information, warning and error lines.
//
// Contract: safe to call from any thread (a worker thread's lines are serialised with the main
// thread's). Every line goes to the installed sinks; with none installed it goes to stderr.
// Tests capture lines with LogCapture and assert on them.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

const char* ToString(LogLevel level);

struct LogLine {
  LogLevel level;
  std::string text;
};

namespace Log {
void Info(std::string_view text);
void Warning(std::string_view text);
void Error(std::string_view text);
void Write(LogLevel level, std::string_view text);

// Makes the log's state now: its first use registers its teardown with the C library, which may
// allocate. The engine calls it when it starts, so the first line logged in play costs no heap.
void Prepare();

// Silences the default stderr sink (used by the headless game and the tests when they capture).
void SetEchoToStderr(bool echo);
}  // namespace Log

// Records every line written while it lives (on any thread). Captures nest; each sees every line.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<LogLine> Lines() const;
  std::vector<std::string> Texts() const;
  std::vector<std::string> Texts(LogLevel level) const;
  bool Contains(std::string_view text) const;
  bool Contains(LogLevel level, std::string_view text) const;
  size_t Count() const;
  void Clear();

 private:
  friend struct LogState;
  std::vector<LogLine> lines_;
};

}  // namespace engine
