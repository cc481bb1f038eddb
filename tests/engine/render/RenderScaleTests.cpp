#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "engine/render/RenderScale.h"

using namespace engine;

namespace {

// Plays `seconds` of frames whose duration depends on the ratio drawn at; answers how often the
// ratio changed and the seconds spent at each ratio.
struct Played {
  int changes = 0;
  double secondsAt(float ratio) const {
    double total = 0.0;
    for (const auto& [r, s] : spent)
      if (std::abs(r - ratio) < 1e-4f) total += s;
    return total;
  }
  std::vector<std::pair<float, double>> spent;
};

Played Play(RenderScale& scale, double seconds, const std::function<double(float ratio)>& frame) {
  Played run;
  for (double t = 0.0; t < seconds;) {
    const float ratio = scale.ratio();
    const double dt = frame(ratio);
    t += dt;
    run.spent.emplace_back(ratio, dt);
    if (scale.AddFrame(dt)) ++run.changes;
  }
  return run;
}

// A software GL: the frame's cost grows with the pixels drawn; a 60 Hz display caps the rate.
std::function<double(float)> Gpu(double secondsPerSquareRatio) {
  return [secondsPerSquareRatio](float ratio) { return std::max(1.0 / 60.0, secondsPerSquareRatio * ratio * ratio); };
}

TEST(RenderScaleTest, TheLadderStartsAtTheCappedDeviceRatio) {
  struct Case {
    double device;
    std::vector<float> ladder;
  };
  const Case cases[] = {
      {3.0, {2.f, 1.5f, 1.25f, 1.f, 0.85f, 0.7f, 0.6f, 0.5f}},
      {2.0, {2.f, 1.5f, 1.25f, 1.f, 0.85f, 0.7f, 0.6f, 0.5f}},
      {1.3, {1.3f, 1.f, 0.85f, 0.7f, 0.6f, 0.5f}},  // 1.25 is too near the top to be a step of its own
      {1.0, {1.f, 0.85f, 0.7f, 0.6f, 0.5f}},
      {0.0, {1.f, 0.85f, 0.7f, 0.6f, 0.5f}},  // unknown: a plain screen
      {0.3, {0.5f}},
  };
  for (const Case& c : cases) {
    RenderScale scale;
    scale.SetDeviceRatio(c.device);
    EXPECT_EQ(scale.ladder(), c.ladder) << "device ratio " << c.device;
    EXPECT_EQ(scale.ratio(), c.ladder.front());
  }
}

TEST(RenderScaleTest, SlowFramesStepDownOneStepPerWindowToTheLowest) {
  RenderScale scale;
  scale.SetDeviceRatio(3.0);
  const Played run = Play(scale, 30.0, [](float) { return 1.0 / 20.0; });  // slow at every size
  EXPECT_EQ(scale.ratio(), 0.5f);
  EXPECT_EQ(run.changes, 7);  // once per step, never back up
  // One window of 0.5 s per step on the way down.
  EXPECT_NEAR(run.secondsAt(2.f), 0.5, 0.06);
  EXPECT_NEAR(run.secondsAt(1.f), 0.5, 0.06);
}

TEST(RenderScaleTest, SettlesOnTheLargestStepThatKeepsUpAndRarelyTriesTheNextOne) {
  RenderScale scale;
  scale.SetDeviceRatio(3.0);
  // 1.0 draws at 60 frames a second, 1.25 at about 38: too slow.
  const Played run = Play(scale, 600.0, Gpu(1.0 / 60.0));
  EXPECT_EQ(scale.ratio(), 1.f);
  // Three steps down, then tries of 1.25 (up and back down), each after twice the wait of the one
  // before (6, 12, 24, 48 s), then one each 96 s: ten in ten minutes.
  EXPECT_LE(run.changes, 3 + 2 * 10);
  EXPECT_LT(run.secondsAt(1.25f), 0.02 * 600.0);
  EXPECT_GT(run.secondsAt(1.f), 0.95 * 600.0 - 2.0);
}

TEST(RenderScaleTest, PausesAreIgnoredAndALightenedLoadClimbsBack) {
  RenderScale scale;
  scale.SetDeviceRatio(2.0);
  // A hidden tab's gaps between otherwise quick frames say nothing about drawing.
  for (int i = 0; i < 50; ++i) {
    EXPECT_FALSE(scale.AddFrame(3.0));
    for (int k = 0; k < 3; ++k) EXPECT_FALSE(scale.AddFrame(1.0 / 60.0));
  }
  EXPECT_EQ(scale.ratio(), 2.f);
  Play(scale, 20.0, Gpu(1.0 / 30.0));  // heavy: down to where 60 frames a second hold
  const float loaded = scale.ratio();
  EXPECT_LT(loaded, 1.f);
  Play(scale, 120.0, [](float) { return 1.0 / 60.0; });  // the load is gone
  EXPECT_EQ(scale.ratio(), 2.f);
}

}  // namespace
