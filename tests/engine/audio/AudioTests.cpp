#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/audio/EffectMixer.h"
#include "engine/audio/EffectSynth.h"
#include "engine/audio/RecordingAudio.h"
#include "engine/core/Settings.h"
#include "support/EngineFixture.h"

using namespace engine;

using AudioTest = testsupport::EngineTest;

TEST_F(AudioTest, EffectsReachTheBackEndInOrderUnlessTheStoredSettingMutesThem) {
  Audio::Play("Pickup");  // the silent default takes it harmlessly
  auto* recorder = &Audio::Install<RecordingAudio>();
  Audio::Play("Pickup");
  Audio::Play("Win");
  EXPECT_EQ(recorder->effects, (std::vector<std::string>{"Pickup", "Win"}));
  EXPECT_EQ(&Audio::backend(), recorder);

  Audio::SetMuted(true);
  Audio::Play("Lose");
  EXPECT_EQ(recorder->effects.size(), 2u);
  EXPECT_EQ(Settings::Stored().GetInt(Audio::kMutedKey), 1);

  RestartEngine();  // same data folder: the setting was stored
  recorder = &Audio::Install<RecordingAudio>();
  EXPECT_TRUE(Audio::muted());
  Audio::Play("HandOver");
  EXPECT_TRUE(recorder->effects.empty());
  Audio::SetMuted(false);
  Audio::Play("HandOver");
  EXPECT_EQ(recorder->effects, (std::vector<std::string>{"HandOver"}));

  Audio::SetBackend(nullptr);  // back to silence, not to nothing
  Audio::Play("Win");
}

namespace {

// Zero crossings per second over samples [from, to).
double CrossingRate(const std::vector<float>& s, size_t from, size_t to, int rate) {
  int crossings = 0;
  for (size_t i = from + 1; i < to; ++i)
    if ((s[i - 1] < 0.f) != (s[i] < 0.f)) ++crossings;
  return crossings * static_cast<double>(rate) / static_cast<double>(to - from);
}

}  // namespace

// Every effect is short, loud enough to hear, within full scale, and starts and ends at silence
// (no click); the sweeps go the way they are meant to.
TEST(EffectSynth, EveryEffectIsAShortClicklessSoundWithinFullScale) {
  constexpr int kRate = 48000;
  ASSERT_EQ(audio::EffectNames().size(), 4u);
  for (std::string_view name : audio::EffectNames()) {
    SCOPED_TRACE(std::string(name));
    const std::vector<float> s = audio::SynthesizeEffect(name, kRate);
    double seconds = 0;
    for (const audio::Tone& tone : audio::EffectTones(name)) seconds += tone.seconds;
    EXPECT_NEAR(static_cast<double>(s.size()) / kRate, seconds, 1e-3);
    EXPECT_GT(seconds, 0.05);
    EXPECT_LT(seconds, 1.0);
    float peak = 0.f;
    for (float v : s) peak = std::max(peak, std::abs(v));
    EXPECT_GT(peak, 0.2f);
    EXPECT_LE(peak, 1.f);
    EXPECT_LT(std::abs(s.front()), 0.01f);
    EXPECT_EQ(s.back(), 0.f);
    // No jump between neighbouring samples beyond what a square wave's edge gives at full volume.
    for (size_t i = 1; i < s.size(); ++i) ASSERT_LE(std::abs(s[i] - s[i - 1]), 2.f * peak) << i;
  }
  const std::vector<float> pickup = audio::SynthesizeEffect("Pickup", kRate);
  const size_t half = pickup.size() / 2;
  EXPECT_GT(CrossingRate(pickup, half, pickup.size(), kRate), 1.3 * CrossingRate(pickup, 0, half, kRate));
  const std::vector<float> lose = audio::SynthesizeEffect("Lose", kRate);
  EXPECT_LT(CrossingRate(lose, lose.size() / 2, lose.size(), kRate), 0.8 * CrossingRate(lose, 0, lose.size() / 4, kRate));

  EXPECT_TRUE(audio::SynthesizeEffect("Applause", kRate).empty());
  EXPECT_TRUE(audio::SynthesizeEffect("Win", 0).empty());
}

TEST(EffectSynth, ASweepKeepsItsPhaseAndEndsAtItsPitch) {
  // 1 s from 100 Hz to 400 Hz, exponential: the pitch doubles each half second, so the first
  // half holds (100..200 Hz) about 72 cycles and the second (200..400 Hz) twice that.
  const audio::Tone sweep{100.f, 400.f, 1.f, audio::Waveform::Sine, 1.f};
  const std::vector<float> s = audio::Synthesize({&sweep, 1}, 8000);
  ASSERT_EQ(s.size(), 8000u);
  const double first = CrossingRate(s, 0, 4000, 8000) / 2.0 / 2.0;  // cycles in the half second
  const double second = CrossingRate(s, 4000, 8000, 8000) / 2.0 / 2.0;
  EXPECT_NEAR(first, 100.0 / std::log(2.0) / 2.0, 3.0);
  EXPECT_NEAR(second, 2.0 * first, 4.0);
}

TEST(EffectMixer, VoicesAddUpFinishAndTheOldestGivesWayWhenAllAreBusy) {
  audio::EffectMixer mixer(1000);
  mixer.Load("Step", {0.5f, 0.5f, 0.5f});
  mixer.Load("Blip", {0.25f});
  EXPECT_FALSE(mixer.Start("Missing"));
  ASSERT_TRUE(mixer.Start("Step"));
  ASSERT_TRUE(mixer.Start("Blip"));
  std::vector<float> out(2, 9.f);
  mixer.Mix(out);
  EXPECT_EQ(out, (std::vector<float>{0.75f, 0.5f}));
  EXPECT_EQ(mixer.playing(), 1u);  // the blip is over
  mixer.Mix(out, 2.f);
  EXPECT_EQ(out, (std::vector<float>{1.f, 0.f}));  // the sum is clamped to full scale; then silence
  EXPECT_EQ(mixer.playing(), 0u);

  for (size_t i = 0; i < audio::EffectMixer::kMaxVoices; ++i) mixer.Start("Step");
  mixer.Mix(out);  // every voice one step further than a new one
  ASSERT_TRUE(mixer.Start("Blip"));  // takes the oldest voice's place
  EXPECT_EQ(mixer.playing(), audio::EffectMixer::kMaxVoices);
  std::vector<float> one(1);
  mixer.Mix(one);
  EXPECT_FLOAT_EQ(one[0], 1.f);  // 7 x 0.5 + 0.25, clamped

  mixer.LoadAll();
  for (std::string_view name : audio::EffectNames()) EXPECT_TRUE(mixer.Has(name)) << name;
}
