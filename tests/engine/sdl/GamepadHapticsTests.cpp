#include <gtest/gtest.h>

#include "engine/haptics/Haptics.h"
#include "engine/sdl/GamepadHaptics.h"
#include "support/EngineFixture.h"

using namespace engine;

using GamepadHapticsTest = testsupport::EngineTest;

// Machines that run the tests have no gamepad: the back end must then do nothing, quietly, and come
// and go cleanly with the engine.
TEST_F(GamepadHapticsTest, WithoutAGamepadPulsesDoNothing) {
  auto& rumble = Haptics::Install<GamepadHaptics>();
  if (rumble.hasGamepad()) GTEST_SKIP() << "a gamepad is connected; it would rumble";
  Haptics::LightPulse();
  Haptics::MediumPulse();
  EXPECT_FALSE(rumble.hasGamepad());
  EXPECT_TRUE(log_.Texts(LogLevel::Error).empty());
  Haptics::Install<GamepadHaptics>();  // replacing one closes it; a second can start
  Haptics::MediumPulse();
}
