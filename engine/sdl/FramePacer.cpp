/*
 * Turns a target rate into a minimum frame spacing and limits measured frame times.
 */
#include "engine/sdl/FramePacer.h"

#include <algorithm>

namespace engine {

PacingPlan PlanPacing(int targetFrameRate, int refreshRate, bool vsync) {
  PacingPlan plan;
  plan.frameRate = targetFrameRate > 0 ? targetFrameRate : kDefaultFrameRate;
  const double interval = 1.0 / plan.frameRate;
  if (!vsync) {
    plan.minFrameSeconds = interval;
  } else {
    const int refresh = refreshRate > 0 ? refreshRate : kDefaultFrameRate;
    // A 60 fps target at 60 Hz gives about 8.3 ms; targets above 120 would go negative and become
    // 0.
    plan.minFrameSeconds = std::max(0.0, interval - 0.5 / refresh);
  }
  return plan;
}

float ClampFrameTime(double seconds) {
  return static_cast<float>(
      std::clamp(seconds, static_cast<double>(kMinFrameTime), static_cast<double>(kMaxFrameTime)));
}

}  // namespace engine
