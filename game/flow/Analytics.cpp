/*
 * Forwards level start and level end to the engine's analytics SDK.
 */
#include "game/flow/Analytics.h"

#include "engine/analytics/Analytics.h"

void Analytics::SendLevelStart(std::string_view level) {
  engine::AnalyticsSdk::GameStarted(level);
}

void Analytics::SendLevelComplete(std::string_view level, int score, bool levelComplete) {
  // The cast selects the float overload; passing the int on would call this same function
  // endlessly.
  SendLevelComplete(level, static_cast<float>(score), levelComplete);
}

void Analytics::SendLevelComplete(std::string_view level, float score, bool levelComplete) {
  engine::AnalyticsSdk::GameFinished(levelComplete, score, level);
}
