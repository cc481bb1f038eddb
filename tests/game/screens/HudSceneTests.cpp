// The play screen's orientation on the real scene: the level number on the tap-to-play panel and
// in play, the remaining-bag count right from the first frame, the bar of passengers served, and
// the on-screen pause control, which asks whatever owns the pause and hides where nothing does.

#include <string>

#include "engine/scene/Engine.h"
#include "engine/ui/FloatingJoystick.h"
#include "engine/ui/RectTransform.h"
#include "support/GameSceneFixture.h"
#include "game/screens/LevelProgress.h"

using namespace engine;
using gametest::GameSceneTest;

namespace {

// A stand-in for the window's pause: counts the requests.
class CountingPause : public Subsystem {
 public:
  bool canPause() const override { return true; }
  void PauseRequested() override { ++requests; }
  int requests = 0;
};

class HudSceneTest : public GameSceneTest {
 protected:
  // The object at `path` below the canvas, active or not.
  SceneObject* Under(const std::string& path) {
    SceneObject* canvas = engine().scene().Find("Canvas");
    Transform* found = canvas ? canvas->transform().Find(path) : nullptr;
    return found ? &found->sceneObject() : nullptr;
  }
  const std::string& TextAt(const std::string& path) {
    SceneObject* object = Under(path);
    EXPECT_NE(object, nullptr) << path;
    static const std::string none;
    if (!object) return none;
    return object->GetComponent<Text>()->text;
  }
  float Served() {
    SceneObject* fill = Under("GameplayPanel/ServedBar/Track/Fill");
    EXPECT_NE(fill, nullptr);
    return fill ? fill->GetComponent<RectTransform>()->anchorMax.x : -1.f;
  }
  void TapOn(const std::string& path) {
    SceneObject* target = Under(path);
    ASSERT_NE(target, nullptr) << path;
    ASSERT_TRUE(target->activeInHierarchy()) << path;
    const Vector2 at = target->GetComponent<RectTransform>()->screenRect().center();
    Input::PushPointerDown(2, at);
    Input::PushPointerUp(2, at);
    Frames(1);
  }
};

TEST_F(HudSceneTest, TheLevelNumberShowsBeforeTheTapAndInPlay) {
  for (const auto& [stored, shown] : {std::pair{0, "Level 1"}, std::pair{2, "Level 3"}, std::pair{41, "Level 42"}}) {
    Load(stored);
    EXPECT_EQ(TextAt("TapToPlayPanel/LevelPlate/LevelText"), shown);
    EXPECT_EQ(TextAt("GameplayPanel/LevelPlate/LevelText"), shown);
  }
}

TEST_F(HudSceneTest, TheBagCountIsRightFromTheFirstFrameOfPlay) {
  Load(0);
  const size_t all = hub().elements.size();
  ASSERT_GT(all, 0u);
  EXPECT_EQ(RemainingBagText().text, std::to_string(all)) << "written with the scene";
  TapToPlay();
  // Each frame the gameplay panel shows, the count is the bags waiting (or one more, in the frame
  // a bag leaves before the spawner counts again), never the placeholder.
  for (int frame = 0; frame < 5; ++frame) {
    const int shown = std::stoi(RemainingBagText().text);
    const int waiting = static_cast<int>(hub().elements.size());
    EXPECT_TRUE(shown == waiting || shown == waiting + 1) << "frame " << frame << ": " << shown << " for " << waiting;
    Frames(1);
  }
}

TEST_F(HudSceneTest, TheBarFollowsThePassengersServed) {
  Load(0);
  const size_t all = hub().passengers.size();
  ASSERT_GT(all, 1u);
  TapToPlay();
  EXPECT_EQ(Served(), 0.f);
  Section& first = *hub().sections.front();
  const std::string colour = first.color;
  Bump(FreeBag(colour));
  Bump(FreeBag(colour));
  StepInto(first);
  Seconds(0.45f);  // two hand-overs, 0.3 s apart
  const size_t served = all - hub().passengers.size();
  ASSERT_EQ(served, 2u);
  EXPECT_NEAR(Served(), static_cast<float>(served) / static_cast<float>(all), 1e-6f);
}

TEST_F(HudSceneTest, ThePauseControlAsksForThePauseWhereOneIsOffered) {
  CountingPause& pause = engine().AddSubsystem<CountingPause>();
  Load(0);
  TapToPlay();
  TapOn("InputPanel/PauseButton");
  EXPECT_EQ(pause.requests, 1);
  EXPECT_TRUE(hub().human->joystick->Horizontal() == 0.f && hub().human->joystick->Vertical() == 0.f)
      << "a tap on the control is not a thumb on the joystick";
}

TEST_F(HudSceneTest, ThePauseControlHidesWhereNothingPauses) {
  Load(0);
  TapToPlay();
  SceneObject* button = Under("InputPanel/PauseButton");
  ASSERT_NE(button, nullptr);
  EXPECT_FALSE(button->activeInHierarchy());
  EXPECT_FALSE(engine().RequestPause());
}

}  // namespace
