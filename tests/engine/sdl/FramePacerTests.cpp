#include <gtest/gtest.h>

#include "engine/sdl/FramePacer.h"

using namespace engine;

namespace {

TEST(FramePacer, KeepsToTheTargetAndLeavesTheSwapItsRefresh) {
  struct Case {
    int target, refresh;
    bool vsync;
    int rate;
    double minFrame;
  };
  const Case cases[] = {
      {-1, 60, true, 60, 1.0 / 60 - 1.0 / 120},  // the default rate; the swap waits for the display
      {0, 0, false, 60, 1.0 / 60},               // no display sync: the pacer waits the whole frame
      {30, 60, true, 30, 1.0 / 30 - 1.0 / 120},  // every other refresh
      {60, 144, true, 60, 1.0 / 60 - 0.5 / 144},
      {30, 0, true, 30, 1.0 / 30 - 1.0 / 120},  // unknown refresh counts as 60 Hz
      {240, 60, true, 240, 0.0},                // faster than the display: the display decides
      {120, 60, false, 120, 1.0 / 120},
  };
  for (const Case& c : cases) {
    const PacingPlan plan = PlanPacing(c.target, c.refresh, c.vsync);
    EXPECT_EQ(plan.frameRate, c.rate) << c.target << "@" << c.refresh;
    EXPECT_NEAR(plan.minFrameSeconds, c.minFrame, 1e-9) << c.target << "@" << c.refresh;
  }
}

TEST(FramePacer, ClampsRealFrameTimes) {
  EXPECT_FLOAT_EQ(ClampFrameTime(1.0 / 60), 1.f / 60);
  EXPECT_FLOAT_EQ(ClampFrameTime(0.0), kMinFrameTime);
  EXPECT_FLOAT_EQ(ClampFrameTime(-1.0), kMinFrameTime);  // a clock that went backwards
  EXPECT_FLOAT_EQ(ClampFrameTime(3.0), kMaxFrameTime);   // a stalled window
}

}  // namespace
