#pragma once
// AnalyticsSdk: the game-started and game-finished events, behind a back end.
//
// Contract:
//   - GameStarted(levelNumber, eventProperties) and GameFinished(levelComplete, score, levelNumber,
//     eventProperties) hand one event each to the current engine's back end, at once and in call
//     order. The level number is text; the score a 32-bit float; event properties a JSON object
//     (null or empty for none), passed on as given.
//   - Back ends: by default JsonLinesAnalytics, appending to "analytics.jsonl" in the data folder
//     without ever blocking a frame; RecordingAnalytics in tests. Each engine has its own back end,
//     which goes with the engine (a file back end writes everything queued before it goes).
// Main thread only (a back end may use its own threads).

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>

namespace engine {

using EventProperties = nlohmann::json;

struct AnalyticsEvent {
  enum class Kind { GameStarted, GameFinished };
  Kind kind = Kind::GameStarted;
  std::string levelNumber;
  bool levelComplete = false;  ///< game finished only
  float score = 0.f;           ///< game finished only
  EventProperties eventProperties;
};

const char* ToString(AnalyticsEvent::Kind kind);

class AnalyticsBackend {
 public:
  virtual ~AnalyticsBackend() = default;
  // Takes the event; must return without waiting on disk or network.
  virtual void Send(const AnalyticsEvent& event) = 0;
};

namespace AnalyticsSdk {

void GameStarted(std::string_view levelNumber, EventProperties eventProperties = {});
void GameFinished(bool levelComplete, float score, std::string_view levelNumber, EventProperties eventProperties = {});

// The current engine's back end (a JsonLinesAnalytics on the data folder until another is set).
AnalyticsBackend& backend();
// Installs `backend` on the current engine, replacing (and destroying) the one there.
AnalyticsBackend& SetBackend(std::unique_ptr<AnalyticsBackend> backend);
template <class T, class... Args>
T& Install(Args&&... args) {
  return static_cast<T&>(SetBackend(std::make_unique<T>(std::forward<Args>(args)...)));
}

}  // namespace AnalyticsSdk
}  // namespace engine
