/*
 * Checks that pulses reach the installed back end in call order and that the stored mute setting
 * holds them back, even across an engine restart. Each test installs a RecordingHaptics and reads
 * the pulses it collected.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/Settings.h"
#include "engine/haptics/RecordingHaptics.h"
#include "support/EngineFixture.h"

using namespace engine;

using HapticsTest = testsupport::EngineTest;

TEST_F(HapticsTest, PulsesReachTheBackEndInOrder) {
  Haptics::LightPulse();  // the silent default takes it harmlessly
  auto& recorder = Haptics::Install<RecordingHaptics>();
  Haptics::MediumPulse();
  Haptics::LightPulse();
  Haptics::Pulse(HapticPulse::Medium);
  EXPECT_EQ(recorder.pulses, (std::vector<HapticPulse>{HapticPulse::Medium, HapticPulse::Light, HapticPulse::Medium}));
  EXPECT_EQ(&Haptics::backend(), &recorder);
}

TEST_F(HapticsTest, TheStoredMuteSettingSilencesPulsesAcrossRestarts) {
  Haptics::SetMuted(true);
  auto* recorder = &Haptics::Install<RecordingHaptics>();
  Haptics::MediumPulse();
  EXPECT_TRUE(recorder->pulses.empty());
  EXPECT_EQ(Settings::Stored().GetInt(Haptics::kMutedKey), 1);

  RestartEngine();  // same data folder: the setting was stored
  // Installed anew after the restart, so that the pointer refers to the recorder now in use.
  recorder = &Haptics::Install<RecordingHaptics>();
  EXPECT_TRUE(Haptics::muted());
  Haptics::LightPulse();
  EXPECT_TRUE(recorder->pulses.empty());
  Haptics::SetMuted(false);
  Haptics::LightPulse();
  EXPECT_EQ(recorder->pulses, (std::vector<HapticPulse>{HapticPulse::Light}));

  Haptics::SetMuted(true);
  Settings::Stored().DeleteAll();  // wiping the stored settings unmutes
  Haptics::MediumPulse();
  // The earlier Light pulse and this Medium one; pulses sent while muted were dropped, not kept
  // for later.
  EXPECT_EQ(recorder->pulses.size(), 2u);
}
