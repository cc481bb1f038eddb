// The first level's tutorial hand on the real scene: its steps and the stored key that ends it for
// good.

#include <cmath>
#include <string>

#include "engine/core/Settings.h"
#include "engine/ui/RectTransform.h"
#include "support/GameSceneFixture.h"
#include "game/screens/Tutorial.h"
#include "game/screens/WorldToCanvas.h"

using namespace engine;
using gametest::GameSceneTest;

namespace {

class TutorialSceneTest : public GameSceneTest {
 protected:
  Tutorial& tutorial() { return *engine().scene().FindObjectOfType<Tutorial>(); }
  bool TutorialShown() { return ui().IsShown(PanelType::Tutorial); }
  Section& SectionOf(const std::string& colour) {
    for (const Ref<Section>& section : hub().sections)
      if (section->color == colour) return *section;
    throw std::runtime_error("no section of " + colour);
  }
  // The hand's fingertip on the canvas.
  Vector2 Fingertip() { return tutorial().hand->rect().center(); }
  // The screen direction from the carrier to the tutorial's current target.
  Vector2 ShownWay() {
    Vector3 target;
    EXPECT_TRUE(tutorial().Target(target));
    Vector2 from, to;
    EXPECT_TRUE(WorldToCanvas(carrier().transform().position(), *tutorial().hand, from));
    EXPECT_TRUE(WorldToCanvas(target, *tutorial().hand, to));
    return (to - from).normalized();
  }
  // Over one cycle the hand only moves along the way shown (read each frame: a released bag becomes
  // the target, and the belt carries it): forward while it slides, and back to the start, hidden,
  // for the next drag.
  void ExpectDragAlong() {
    Vector2 last = Fingertip();
    int forward = 0;
    for (int frame = 0; frame < static_cast<int>(tutorial().cycleTime / kFrame) + 1; ++frame) {
      Frames(1);
      const Vector2 moved = Fingertip() - last;
      last = Fingertip();
      if (moved.magnitude() < 0.5f) continue;
      const float along = Vector2::Dot(moved.normalized(), ShownWay());
      EXPECT_GT(std::fabs(along), 0.9f) << "frame " << frame;  // a bag on the belt moves the target
      forward += along > 0.9f;
    }
    EXPECT_GT(forward, 10) << "the hand slides toward the target";
  }
};

TEST_F(TutorialSceneTest, TutorialTeachesTheBeltThenThePadThenNeverAgain) {
  Load();
  EXPECT_EQ(tutorial().step(), Tutorial::Step::Waiting);
  EXPECT_FALSE(TutorialShown());
  TapToPlay();
  Frames(1);
  EXPECT_EQ(tutorial().step(), Tutorial::Step::Belt);
  EXPECT_TRUE(TutorialShown()) << "shown at the start of play, over the gameplay panels";
  Vector3 target;
  ASSERT_TRUE(tutorial().Target(target));
  EXPECT_NEAR(target.x, belt().transform().position().x, 1e-4f) << "no bag out yet: the belt";
  ExpectDragAlong();

  Element& bag = FreeBag("Red");
  Bump(bag);
  Frames(1);
  EXPECT_EQ(tutorial().step(), Tutorial::Step::Pad);
  EXPECT_TRUE(TutorialShown());
  ASSERT_TRUE(tutorial().Target(target));
  const Vector3 pad = SectionOf("Red").transform().GetChild(0).position();
  EXPECT_LT((target - pad).magnitude(), 1e-4f) << "the pad of the carried colour";
  ExpectDragAlong();

  StepInto(SectionOf("Red"));
  EXPECT_EQ(tutorial().step(), Tutorial::Step::Done);
  EXPECT_FALSE(TutorialShown());
  EXPECT_EQ(Settings::Stored().GetInt(Tutorial::PrefsTutorialKey), 1);

  // The next start of the game with the same data folder, still on the first level.
  Frames(1);  // the settings are written at the end of the frame
  RestartEngine();
  SetUp();
  Load();
  EXPECT_EQ(LevelManager::StoredLevel(), 0);
  EXPECT_EQ(tutorial().step(), Tutorial::Step::Done);
  TapToPlay();
  Seconds(0.5f);
  EXPECT_FALSE(TutorialShown());
}

TEST_F(TutorialSceneTest, TutorialStartsOverAfterARetryWithoutAHandOverAndStaysOffOtherLevels) {
  Load();
  TapToPlay();
  Bump(FreeBag("Blue"));
  Frames(1);
  ASSERT_EQ(tutorial().step(), Tutorial::Step::Pad);
  levels().ReplayLevel();
  Frames(1);
  EXPECT_EQ(tutorial().step(), Tutorial::Step::Waiting) << "nothing handed over yet";
  TapToPlay();
  Frames(1);
  EXPECT_TRUE(TutorialShown());

  Load(1);  // the second level, never taught
  EXPECT_EQ(tutorial().step(), Tutorial::Step::Done);
  TapToPlay();
  Bump(FreeBag(hub().sections.front()->color));
  Seconds(0.5f);
  EXPECT_FALSE(TutorialShown());
  EXPECT_NE(Settings::Stored().GetInt(Tutorial::PrefsTutorialKey), 1)
      << "still to be taught on the first level";
}

}  // namespace
