/*
 * Runs the engine for fixed numbers of frames and checks clock, settings and random numbers
 * against values worked out by hand. Frames advances the engine, a StepCounter on a scene object
 * records the fixed steps and the time its early and late hooks see, and the assertions then read
 * the static state of Time. The random test takes no fixture, since the generator keeps its own
 * global state.
 */
#include <gtest/gtest.h>

#include "engine/core/Application.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/math/RandomVectors.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

class StepCounter : public Component {
 public:
  int fixed = 0;
  float timeSeenFirst = -1, timeSeenLast = -1;
  void FixedUpdate() override { ++fixed; }
  void Update() override { timeSeenFirst = Time::time(); }
  void LateUpdate() override { timeSeenLast = Time::time(); }
};

using TimeTest = testsupport::EngineTest;

TEST_F(TimeTest, SixtyFramesGiveFiftyStepsAndOneSecond) {
  auto& c = SceneObject::Create("A").AddComponent<StepCounter>();
  // A frame lasts 1/60 s here, so 60 frames make 1 s, and 1 / 0.02 gives 50 fixed steps. Rounding
  // may push the last step across the edge, hence the tolerance of one.
  Frames(60);
  EXPECT_NEAR(Time::time(), 1.0f, 1e-5f);
  EXPECT_NEAR(c.fixed, 50, 1);
  EXPECT_EQ(Time::frameCount(), 60u);
  EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.02f);
  EXPECT_EQ(c.timeSeenFirst, c.timeSeenLast);  // constant within a frame
}

TEST_F(TimeTest, TimeScaleScalesGameTimeButNotUnscaled) {
  ExpectErrorLines();
  Time::SetTimeScale(2.f);
  Frames(30);
  EXPECT_NEAR(Time::time(), 1.0f, 1e-5f);
  EXPECT_NEAR(Time::unscaledTime(), 0.5f, 1e-5f);
  EXPECT_NEAR(Time::deltaTime(), 2.f / 60.f, 1e-6f);
  EXPECT_NEAR(Time::unscaledDeltaTime(), 1.f / 60.f, 1e-6f);
  Time::SetTimeScale(-1.f);  // refused
  EXPECT_FLOAT_EQ(Time::timeScale(), 2.f);
  // Zero is accepted, unlike a negative scale: game time stays at 30 * 2 / 60 = 1.0 through ten
  // more frames.
  Time::SetTimeScale(0.f);
  Frames(10);
  EXPECT_NEAR(Time::time(), 1.0f, 1e-5f);
}

TEST_F(TimeTest, ApplicationSettings) {
  EXPECT_EQ(Application::persistentDataPath(), data_.path().string());
  EXPECT_FALSE(Application::isEditor());
  Application::SetTargetFrameRate(30);
  EXPECT_EQ(Application::targetFrameRate(), 30);
}

TEST(RandomTest, RangesAndSeeding) {
  Random::InitState(7);
  std::vector<int> a;
  for (int i = 0; i < 50; ++i) a.push_back(Random::Range(0, 10));
  Random::InitState(7);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(Random::Range(0, 10), a[static_cast<size_t>(i)]);

  bool sawLow = false, sawHigh = false;
  for (int i = 0; i < 2000; ++i) {
    // The integer form leaves out its upper bound, so 3 to 6 yields 3, 4 or 5, while the float
    // form may return both ends.
    int v = Random::Range(3, 6);
    EXPECT_GE(v, 3);
    EXPECT_LT(v, 6);
    sawLow |= v == 3;
    sawHigh |= v == 5;
    float f = Random::Range(-1.f, 1.f);
    EXPECT_GE(f, -1.f);
    EXPECT_LE(f, 1.f);
    float u = Random::Value();
    EXPECT_GE(u, 0.f);
    EXPECT_LE(u, 1.f);
    EXPECT_LE(Random::InsideUnitSphere().magnitude(), 1.f + 1e-6f);
  }
  EXPECT_TRUE(sawLow && sawHigh);
  EXPECT_EQ(Random::Range(5, 5), 5);
  EXPECT_EQ(Random::Range(-3, -2), -3);
}

}  // namespace
