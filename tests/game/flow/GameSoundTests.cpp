// The game's sound effects at their moments, on the real scene with a recording audio back end:
// a pickup when a bag lands on the stack, a hand-over when a passenger takes one, and one win or
// one lose sound when the level ends; each with the haptic pulse of the same moment.

#include <algorithm>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/RecordingAudio.h"
#include "support/GameSceneFixture.h"

using namespace engine;
using gametest::GameSceneTest;

namespace {

class GameSoundTest : public GameSceneTest {
 protected:
  RecordingAudio& sound() { return *sound_; }
  void LoadWithSound(int stored = -1) {
    Load(stored);
    sound_ = &Audio::Install<RecordingAudio>();
  }
  size_t Count(const std::string& effect) const {
    return static_cast<size_t>(std::count(sound_->effects.begin(), sound_->effects.end(), effect));
  }
  size_t MediumPulses() {
    const auto& pulses = RecordHaptics().pulses;
    return static_cast<size_t>(std::count(pulses.begin(), pulses.end(), HapticPulse::Medium));
  }

 private:
  RecordingAudio* sound_ = nullptr;
};

TEST_F(GameSoundTest, PickupsHandOversAndOneWinSoundWithTheirPulses) {
  LoadWithSound();
  TapToPlay();
  EXPECT_TRUE(sound().effects.empty()) << "starting the level is silent";
  const size_t startPulses = MediumPulses();

  size_t bags = 0, served = 0;
  std::vector<Ref<Section>> sections = hub().sections;
  for (const Ref<Section>& section : sections) {
    const std::string colour = section->color;
    const size_t need = section->passengers.size();
    for (size_t i = 0; i < need; ++i) {
      Bump(FreeBag(colour));
      ++bags;
      ASSERT_EQ(sound().effects.back(), "Pickup") << "at once, in the frame of the bump";
      ASSERT_EQ(Count("Pickup"), bags);
    }
    StepInto(*section);
    Seconds(0.3f * static_cast<float>(need) + 0.1f);
    served += need;
    ASSERT_EQ(Count("HandOver"), served) << colour;
    if (hub().levelEnded()) break;
    StepOutOf(*section);
  }
  ASSERT_TRUE(hub().levelEnded());
  EXPECT_EQ(sound().effects.back(), "Win");
  EXPECT_EQ(Count("Win"), 1u);
  EXPECT_EQ(Count("Lose"), 0u);
  // One sound for every medium pulse after the start's: pickups, hand-overs and the end.
  EXPECT_EQ(sound().effects.size(), MediumPulses() - startPulses);

  Seconds(30.f);  // the bags still coming fall off the stopped belt: no second end, no sound
  EXPECT_EQ(Count("Win") + Count("Lose"), 1u);
}

TEST_F(GameSoundTest, LosingTheLastBagSoundsOnceAndTheStoredMuteSilencesEverything) {
  for (const bool muted : {false, true}) {
    SCOPED_TRACE(muted ? "muted" : "sound on");
    Audio::SetMuted(muted);
    LoadWithSound();
    Frames(1);  // the level's tuning is in
    hub().elements.resize(1);
    TapToPlay();
    for (int frame = 0; frame < 60 * 30 && !hub().levelEnded(); ++frame) Frames(1);
    ASSERT_TRUE(hub().levelEnded()) << "the only bag rode the belt off its end";
    EXPECT_EQ(sound().effects, muted ? std::vector<std::string>{} : std::vector<std::string>{"Lose"});
  }
}

}  // namespace
