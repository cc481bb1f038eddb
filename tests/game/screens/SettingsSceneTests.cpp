// The settings overlay on the real scene: the gear on the tap-to-play panel opens it without
// starting the level, its switches flip the stored haptics and sound settings (and the labels),
// the choices hold across a restart, and closing it leaves the tap-to-play panel waiting.

#include <string>

#include "engine/audio/Audio.h"
#include "engine/audio/RecordingAudio.h"
#include "engine/haptics/Haptics.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/RectTransform.h"
#include "support/GameSceneFixture.h"
#include "game/screens/SettingsPanel.h"
#include "toolkit/ui/InputPanel.h"

using namespace engine;
using gametest::GameSceneTest;

namespace {

class SettingsSceneTest : public GameSceneTest {
 protected:
  // A finger down and up in the middle of the object at `path` (below the canvas), in one frame.
  void TapOn(const std::string& path) {
    SceneObject* target = engine().scene().Find("Canvas/" + path);
    ASSERT_NE(target, nullptr) << path;
    ASSERT_TRUE(target->activeInHierarchy()) << path;
    const Rect r = target->GetComponent<RectTransform>()->screenRect();
    const Vector2 at(r.x + r.width * 0.5f, r.y + r.height * 0.5f);
    Input::PushPointerDown(0, at);
    Input::PushPointerUp(0, at);
    Frames(1);
  }
  SettingsPanel& settings() { return *engine().scene().FindObjectOfType<SettingsPanel>(); }
  std::string Label(const std::string& button) {
    return (button == "HapticsButton" ? settings().hapticsLabel : settings().soundLabel)->text;
  }
  bool Started() { return EngineExtensions::InputPanel::Instance().GetComponent<EventTrigger>() == nullptr; }
};

TEST_F(SettingsSceneTest, TheGearOpensTheOverlayWithoutStartingAndTheSwitchesAreStored) {
  Load();
  Seconds(0.6f);  // the fade reveals the level
  ASSERT_FALSE(settings().isOpen());
  TapOn("TapToPlayPanel/SettingsButton");
  EXPECT_TRUE(settings().isOpen());
  EXPECT_FALSE(Started()) << "the gear is not the tap that plays";
  EXPECT_TRUE(RecordAnalytics().events.empty());
  EXPECT_EQ(Label("HapticsButton"), "Haptics: On");
  EXPECT_EQ(Label("SoundButton"), "Sound: On");

  RecordingAudio& sound = Audio::Install<RecordingAudio>();
  const size_t pulses = RecordHaptics().pulses.size();
  TapOn("SettingsOverlay/HapticsButton");
  TapOn("SettingsOverlay/SoundButton");
  EXPECT_TRUE(Haptics::muted());
  EXPECT_TRUE(Audio::muted());
  EXPECT_EQ(Label("HapticsButton"), "Haptics: Off");
  EXPECT_EQ(Label("SoundButton"), "Sound: Off");
  EXPECT_EQ(RecordHaptics().pulses.size(), pulses);
  EXPECT_TRUE(sound.effects.empty());
  TapOn("SettingsOverlay/Title");  // the overlay's backdrop catches a stray tap
  EXPECT_FALSE(Started());
  TapOn("SettingsOverlay/CloseButton");
  EXPECT_FALSE(settings().isOpen());
  EXPECT_FALSE(Started());

  // The next start of the game: the stored choices stand, and the labels say so.
  Frames(1);  // the settings are written at the end of the frame
  RestartEngine();
  SetUp();
  Load();
  EXPECT_TRUE(Haptics::muted());
  EXPECT_TRUE(Audio::muted());
  Frames(1);
  EXPECT_EQ(Label("HapticsButton"), "Haptics: Off");
  EXPECT_EQ(Label("SoundButton"), "Sound: Off");

  // Switching back on gives a taste of each, and the game is then played with both.
  Seconds(0.6f);
  TapOn("TapToPlayPanel/SettingsButton");
  RecordingAudio& again = Audio::Install<RecordingAudio>();
  const size_t before = RecordHaptics().pulses.size();
  TapOn("SettingsOverlay/HapticsButton");
  TapOn("SettingsOverlay/SoundButton");
  EXPECT_EQ(RecordHaptics().pulses.size(), before + 1);
  EXPECT_EQ(again.effects, std::vector<std::string>{"Pickup"});
  TapOn("SettingsOverlay/CloseButton");
  Tap();
  EXPECT_TRUE(Started());
}

}  // namespace
