// The real scene's fade: the level is revealed in 0.5 s, and the tap reaches the surface after.

#include "support/GameSceneFixture.h"

using namespace engine;
using gametest::GameSceneTest;

namespace {

class FadeSceneTest : public GameSceneTest {};

TEST_F(FadeSceneTest, FadeRevealsTheLevelInHalfASecond) {
  Load();
  Image& fade = FadeImage();
  EXPECT_EQ(fade.alpha(), 1.f);
  EXPECT_TRUE(fade.raycastTarget);
  ASSERT_TRUE(levels().currentLevel) << "the level exists before the first frame";
  Tap();  // covered: the fade swallows it
  EXPECT_TRUE(RecordAnalytics().events.empty());
  Seconds(0.2f);
  EXPECT_GT(fade.alpha(), 0.f);
  EXPECT_LT(fade.alpha(), 1.f);
  Seconds(0.32f);
  EXPECT_EQ(fade.alpha(), 0.f);
  EXPECT_FALSE(fade.raycastTarget);
  Tap();
  EXPECT_EQ(RecordAnalytics().events.size(), 1u);
}

}  // namespace
