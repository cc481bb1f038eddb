#include "engine/analytics/JsonLinesAnalytics.h"

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/scene/Engine.h"

namespace engine {

namespace {

std::string UtcTimestamp(int64_t unixMillis) {
  int64_t seconds = unixMillis / 1000, millis = unixMillis % 1000;
  if (millis < 0) millis += 1000, seconds -= 1;
  const std::time_t t = static_cast<std::time_t>(seconds);
  std::tm utc{};
  gmtime_r(&t, &utc);
  char text[80];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(millis));
  return text;
}

// The double nearest to the float's shortest decimal text, so the line shows 0.1, not 0.100000001.
double ShortestDecimal(float value) {
  char text[32];
  auto [end, ec] = std::to_chars(text, text + sizeof text, value);
  if (ec != std::errc()) return value;
  *end = '\0';
  return std::strtod(text, nullptr);
}

// Appends `batch` to `file`, one line each; one error line when writing starts failing.
void AppendLines(const std::filesystem::path& file, const std::vector<std::string>& batch, bool& failing) {
  std::ofstream out(file, std::ios::app | std::ios::binary);
  const int openError = errno;
  for (const std::string& line : batch) out << line << '\n';
  out.flush();
  if (!out) {
    if (!failing)
      Log::Error("Analytics events cannot be written to " + file.string() + " (" +
                 std::error_code(openError, std::generic_category()).message() + "); " +
                 std::to_string(batch.size()) + " dropped");
    failing = true;
  } else {
    failing = false;
  }
}

}  // namespace

#ifdef __EMSCRIPTEN__
// A browser page has one thread: Send appends at once (to the in-memory file system, which does not
// block), and there is no writer.
JsonLinesAnalytics::JsonLinesAnalytics(std::filesystem::path file) : file_(std::move(file)) {}
#else
JsonLinesAnalytics::JsonLinesAnalytics(std::filesystem::path file)
    : file_(std::move(file)), writer_([this] { Run(); }) {}
#endif

JsonLinesAnalytics::~JsonLinesAnalytics() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  wake_.notify_one();
  if (writer_.joinable()) writer_.join();
}

std::string JsonLinesAnalytics::FormatLine(const AnalyticsEvent& event, int64_t unixMillis, const double* gameTime) {
  const bool finished = event.kind == AnalyticsEvent::Kind::GameFinished;
  nlohmann::ordered_json line;
  line["event"] = finished ? "game_finished" : "game_started";
  line["time"] = UtcTimestamp(unixMillis);
  line["gameTime"] = gameTime ? nlohmann::ordered_json(*gameTime) : nlohmann::ordered_json(nullptr);
  if (finished) {
    line["levelComplete"] = event.levelComplete;
    line["score"] = ShortestDecimal(event.score);
  }
  line["levelNumber"] = event.levelNumber;
  line["eventProperties"] =
      event.eventProperties.is_null() ? nlohmann::ordered_json::object() : nlohmann::ordered_json(event.eventProperties);
  // Text that is not UTF-8 is replaced rather than refused: an event is never lost to a bad name.
  return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

void JsonLinesAnalytics::Send(const AnalyticsEvent& event) {
  const int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
  const double gameTime = Engine::HasCurrent() ? Engine::Current().clock().time : 0.0;
  std::string line = FormatLine(event, now, Engine::HasCurrent() ? &gameTime : nullptr);
#ifdef __EMSCRIPTEN__
  static bool failing = false;
  AppendLines(file_, {line}, failing);
  std::lock_guard<std::mutex> lock(mutex_);
  queued_++;
  finished_++;
  return;
#endif
  {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(std::move(line));
    queued_++;
  }
  wake_.notify_one();
}

void JsonLinesAnalytics::Flush() {
  std::unique_lock<std::mutex> lock(mutex_);
  const uint64_t target = queued_;
  done_.wait(lock, [&] { return finished_ >= target; });
}

void JsonLinesAnalytics::Run() {
  std::vector<std::string> batch;
  bool failing = false;
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [&] { return stop_ || !queue_.empty(); });
      if (queue_.empty()) break;  // stopping, and everything is written
      batch.swap(queue_);
    }
    AppendLines(file_, batch, failing);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      finished_ += batch.size();
    }
    done_.notify_all();
    batch.clear();
  }
}

}  // namespace engine
