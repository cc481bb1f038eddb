#pragma once
// Analytics: the game's one way to the publisher analytics SDK (engine/analytics/Analytics.h).
// Nothing else in the game calls the SDK. No state; every call goes out at once, without extra
// event properties. `level` is the decimal text of the shown level (stored number plus one).

#include <string_view>

class Analytics {
 public:
  Analytics() = delete;

  // The SDK's game-started event.
  static void SendLevelStart(std::string_view level);
  // The SDK's game-finished event; the integer score goes out as a 32-bit float.
  static void SendLevelComplete(std::string_view level, int score, bool levelComplete);
  static void SendLevelComplete(std::string_view level, float score, bool levelComplete);
};
