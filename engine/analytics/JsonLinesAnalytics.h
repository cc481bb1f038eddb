#pragma once
// JsonLinesAnalytics: the default analytics back end. One JSON object per line per event, appended
// to a file, by a writer thread of its own.
//
// A line (keys in this order; the finished-only keys only for game finished):
//   {"event":"game_finished","time":"2025-03-01T12:00:00.250Z","gameTime":12.5,
//    "levelComplete":true,"score":0.0,"levelNumber":"3","eventProperties":{}}
// "time" is the wall clock in UTC with milliseconds, "gameTime" the engine's scaled game time (null
// when no engine runs). The score is written as the shortest decimal that reads back as the same
// 32-bit float.
//
// Send formats the line and queues it; the writer thread appends queued lines in order and flushes
// after each batch. The main thread never waits on the disk. Lines are formatted straight into the
// queue's text, which the writer swaps with its own: both keep their room (kQueueBytes from the
// start), so an event costs the heap nothing until a burst outgrows it (event properties, and text
// that is not UTF-8, are formatted through the JSON library and do allocate). A file that cannot be
// written is reported as an error in the log (once until writing works again) and its lines are
// dropped: an analytics outage must not grow memory or stop play. The destructor writes everything
// queued, then joins the thread.
//
// The file holds whole lines only, so every line of it parses: a write that stops short (a full
// disk) is cut back to the last line it wrote whole, and a torn last line left by anything else
// (a kill inside a write, an earlier run) is cut off when the writer starts and before each append
// (with a warning in the log). One writer per file: two processes appending to the same file could
// cut each other's lines.

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include "engine/analytics/Analytics.h"

namespace engine {

class JsonLinesAnalytics final : public AnalyticsBackend {
 public:
  static constexpr const char* kFileName = "analytics.jsonl";

  explicit JsonLinesAnalytics(std::filesystem::path file);
  ~JsonLinesAnalytics() override;
  JsonLinesAnalytics(const JsonLinesAnalytics&) = delete;
  JsonLinesAnalytics& operator=(const JsonLinesAnalytics&) = delete;

  void Send(const AnalyticsEvent& event) override;
  // Waits until every line queued before the call has been written (or dropped).
  void Flush();

  const std::filesystem::path& file() const { return file_; }
  // The line Send queues for `event` (without its newline), at wall-clock time `unixMillis`.
  static std::string FormatLine(const AnalyticsEvent& event, int64_t unixMillis, const double* gameTime);

  static constexpr size_t kQueueBytes = 4096;

 private:
  // Appends the line for `event` to `out` (without its newline).
  static void AppendLine(std::string& out, const AnalyticsEvent& event, int64_t unixMillis,
                         const double* gameTime);
  void Run();

  const std::filesystem::path file_;
  std::mutex mutex_;
  std::condition_variable wake_;   // writer: lines queued, or stop
  std::condition_variable done_;   // Flush: lines written
  std::string queue_;              // lines queued, each ended by a newline
  std::string writing_;            // the writer's batch, swapped with queue_
  uint64_t queueLines_ = 0;        // lines in queue_
  uint64_t queued_ = 0;   // lines ever queued
  uint64_t finished_ = 0; // lines ever written or dropped
  bool stop_ = false;
  std::thread writer_;    // last: starts once everything above exists
};

}  // namespace engine
