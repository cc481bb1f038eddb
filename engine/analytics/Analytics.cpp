/*
 * Packs each game event into an AnalyticsEvent and passes it straight to the current engine's back
 * end. That back end is held by a subsystem added on first use, so no set-up call is needed. The
 * engine is looked up again on every call, so nothing carries over from one engine to the next.
 */
#include "engine/analytics/Analytics.h"

#include "engine/analytics/JsonLinesAnalytics.h"
#include "engine/scene/Engine.h"

namespace engine {

namespace {

// Holds the engine's back end, so that it lives and dies with the engine.
class AnalyticsService final : public Subsystem {
 public:
  std::unique_ptr<AnalyticsBackend> backend;
  SubsystemRank rank() const override { return SubsystemRank::Services; }
};

// The two checks are separate because the subsystem can exist without a back end, as after
// SetBackend is given null.
AnalyticsService& Service() {
  Engine& engine = Engine::Current();
  auto* service = engine.GetSubsystem<AnalyticsService>();
  if (!service) service = &engine.AddSubsystem<AnalyticsService>();
  if (!service->backend)
    service->backend = std::make_unique<JsonLinesAnalytics>(engine.dataFolder() / JsonLinesAnalytics::kFileName);
  return *service;
}

}  // namespace

const char* ToString(AnalyticsEvent::Kind kind) {
  switch (kind) {
    case AnalyticsEvent::Kind::GameStarted: return "GameStarted";
    case AnalyticsEvent::Kind::GameFinished: return "GameFinished";
  }
  return "Unknown";
}

namespace AnalyticsSdk {

void GameStarted(std::string_view levelNumber, EventProperties eventProperties) {
  AnalyticsEvent event;
  event.kind = AnalyticsEvent::Kind::GameStarted;
  event.levelNumber = std::string(levelNumber);
  event.eventProperties = std::move(eventProperties);
  // The event is a local, so a back end that needs it after Send returns must keep a copy, as
  // RecordingAnalytics does.
  Service().backend->Send(event);
}

void GameFinished(bool levelComplete, float score, std::string_view levelNumber, EventProperties eventProperties) {
  AnalyticsEvent event;
  event.kind = AnalyticsEvent::Kind::GameFinished;
  event.levelNumber = std::string(levelNumber);
  event.levelComplete = levelComplete;
  event.score = score;
  event.eventProperties = std::move(eventProperties);
  Service().backend->Send(event);
}

AnalyticsBackend& backend() { return *Service().backend; }

// Does not begin with Service(), which could build the default file back end and its writer only
// to replace them at once. Given null, it ends with the default, because the Service() call in the
// return finds the slot empty and fills it.
AnalyticsBackend& SetBackend(std::unique_ptr<AnalyticsBackend> backend) {
  Engine& engine = Engine::Current();
  auto* service = engine.GetSubsystem<AnalyticsService>();
  if (!service) service = &engine.AddSubsystem<AnalyticsService>();
  service->backend = std::move(backend);  // the old one (a file writer: after writing its queue) goes
  return *Service().backend;
}

}  // namespace AnalyticsSdk
}  // namespace engine
