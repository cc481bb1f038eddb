#pragma once
// Audio: the short sound effects the game plays, by name, behind a back end the platform chooses.
//
// Contract:
//   - Play(name) hands the effect to the current engine's back end at once, in call order, unless
//     the stored setting "SoundMuted" (integer, non-zero: muted) is set; muted effects reach no
//     back end at all. The setting survives restarts like every stored setting.
//   - Effect names are the game's own ("Pickup", "HandOver", "Win", "Lose"); a back end that has
//     no effect of a name ignores it (the SDL back end logs it once).
//   - Back ends: silent by default (headless runs make no sound); RecordingAudio in tests; the
//     window layer installs an SDL audio device (engine/sdl/SdlAudio.h) that plays the effects
//     synthesised by engine/audio/EffectSynth.h. Each engine has its own back end, which goes with
//     the engine.
//   - A back end must not block the frame: playing starts a voice and returns.
// Main thread only.

#include <memory>
#include <string_view>
#include <utility>

namespace engine {

class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual void Play(std::string_view effect) = 0;
};

namespace Audio {

inline constexpr std::string_view kMutedKey = "SoundMuted";

void Play(std::string_view effect);

bool muted();
void SetMuted(bool muted);

// The current engine's back end (the silent one until another is installed).
AudioBackend& backend();
// Installs `backend` on the current engine, replacing (and destroying) the one there; nullptr
// puts the silent one back.
AudioBackend& SetBackend(std::unique_ptr<AudioBackend> backend);
template <class T, class... Args>
T& Install(Args&&... args) {
  return static_cast<T&>(SetBackend(std::make_unique<T>(std::forward<Args>(args)...)));
}

}  // namespace Audio
}  // namespace engine
