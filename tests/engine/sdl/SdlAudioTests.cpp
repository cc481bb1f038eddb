// The SDL audio back end on SDL's dummy output (no sound card needed): it opens, renders every
// effect, starts a voice per Play, and names an unknown effect once.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/audio/Audio.h"
#include "engine/audio/EffectSynth.h"
#include "engine/sdl/SdlAudio.h"
#include "support/EngineFixture.h"

using namespace engine;

using SdlAudioTest = testsupport::EngineTest;

TEST_F(SdlAudioTest, PlaysEveryEffectOnTheDeviceAndNamesAnUnknownOneOnce) {
  SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
  std::string error;
  std::unique_ptr<SdlAudio> audio = SdlAudio::Open(error);
  unsetenv("SDL_AUDIODRIVER");
  ASSERT_NE(audio, nullptr) << error;
  EXPECT_EQ(audio->driver(), "dummy");
  EXPECT_GT(audio->sampleRate(), 0);
  SdlAudio& device = static_cast<SdlAudio&>(Audio::SetBackend(std::move(audio)));
  for (std::string_view name : audio::EffectNames()) Audio::Play(name);
  // The longest effect lasts over half a second: it is still sounding now; then the device's own
  // thread plays every voice to its end.
  EXPECT_GE(device.playing(), 1u);
  EXPECT_LE(device.playing(), audio::EffectNames().size());
  for (int i = 0; i < 300 && device.playing() > 0; ++i) SDL_Delay(10);
  EXPECT_EQ(device.playing(), 0u);
  Audio::Play("Applause");
  Audio::Play("Applause");
  EXPECT_EQ(log_.Texts(LogLevel::Warning), std::vector<std::string>{"Audio: there is no sound effect called \"Applause\""});
  Audio::SetBackend(nullptr);  // closes the device while the engine is still there
}
