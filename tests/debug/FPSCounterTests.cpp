/*
 * Runs an FPSCounter on frames of chosen length and checks the smoothed frame time, the text built
 * from it and the colour picked by rate. The counter writes into a Text on a separate object,
 * linked in SetUp. Tests may preset the smoothed time to start from a steady state.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "debug/FPSCounter.h"
#include "engine/core/NumberCulture.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Text.h"
#include "tests/debug/DebugFixture.h"

using namespace engine;
using EngineExtensions::FPSCounter;

namespace {

class FPSCounterTest : public debugtest::DebugTest {
 protected:
  void SetUp() override {
    DebugTest::SetUp();
    SceneObject& object = SceneObject::Create("Counter");
    text = &SceneObject::Create("FpsText").AddComponent<Text>();
    counter = &object.AddComponent<FPSCounter>();
    counter->fpsText = Ref<Text>(text);
  }
  FPSCounter* counter = nullptr;
  Text* text = nullptr;
};

// The smoothed time starts at 0, so one frame gives 0 + 0.02 * 0.1 = 0.002 s: 2.0 ms, and 1 /
// 0.002 = 500 frames per second.
TEST_F(FPSCounterTest, OneFrameFromZeroClosesATenthOfTheGap) {
  Frames(1, 0.02f);
  EXPECT_FLOAT_EQ(counter->deltaTime, 0.002f);
  EXPECT_EQ(text->text, "MS: 2.0\nFPS:  500");
  EXPECT_EQ(text->color, FPSCounter::GreenColor);

  ScopedNumberCulture comma{NumberCulture(',')};
  Frames(1, 0.02f);  // 0.002 + 0.018 * 0.1
  // The smoothed time is now 0.0038 s, and 1 / 0.0038 = 263.16 is shown as 263.
  EXPECT_EQ(text->text, "MS: 3,8\nFPS:  263");
}

TEST_F(FPSCounterTest, ColourByRate) {
  struct Case {
    float frameTime;  // held steady, so the smoothed time stays at it
    float fps;  // 1 / frameTime, exactly for the boundaries
    Color colour;
  };
  const Case cases[] = {
      {1.f / 25.f, 25.f, FPSCounter::OrangeColor},
      {1.f / 24.9f, 24.9f, FPSCounter::RedColor},
      {1.f / 35.f, 35.f, FPSCounter::GreenColor},
      {1.f / 34.9f, 34.9f, FPSCounter::OrangeColor},
      {0.f, 0.f, FPSCounter::GreenColor},  // nothing measured: an infinite rate
  };
  for (const Case& c : cases) {
    counter->deltaTime = c.frameTime;
    Frames(1, c.frameTime);
    ASSERT_EQ(counter->deltaTime, c.frameTime);
    if (c.fps == 25.f || c.fps == 35.f) {
      // Guards the boundary cases: a reciprocal that rounded to just under 25 would turn the
      // colour red without the limit itself being wrong.
      ASSERT_EQ(1.f / counter->deltaTime, c.fps) << "the boundary is hit exactly";
    }
    EXPECT_EQ(text->color, c.colour) << c.fps;
  }
  // Left by the last case, whose frame time is zero.
  EXPECT_EQ(text->text, "MS: 0.0\nFPS:  Infinity");
  EXPECT_EQ(FPSCounter::RedColor, Color(1.f, 0.2f, 0.2f, 1.f));
  EXPECT_EQ(FPSCounter::OrangeColor, Color(1.f, 0.63f, 0.18f, 1.f));
  EXPECT_EQ(FPSCounter::GreenColor, Color(0.23f, 1.f, 0.2f, 1.f));
}

TEST_F(FPSCounterTest, LevelTextShowsTheNameOrNothing) {
  counter->UpdateLevelText("Level 2");  // no level text: nothing happens
  Text& level = SceneObject::Create("Level").AddComponent<Text>();
  level.text = "old";
  counter->levelNameText = Ref<Text>(&level);
  counter->UpdateLevelText("Level 2");
  EXPECT_EQ(level.text, "Level 2");
  counter->UpdateLevelText(std::nullopt);
  EXPECT_EQ(level.text, "");
}

}  // namespace
