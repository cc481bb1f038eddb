#pragma once
// The browser's back ends for the engine's haptics and sound.
//   WebHaptics  a light pulse vibrates 15 ms, a medium one 35 ms, through navigator.vibrate where
//               the browser has it (phones) and once the page has had its first tap; elsewhere and
//               before, pulses do nothing.
//   WebAudio    the effects of engine/audio/EffectSynth.h rendered once at 48 kHz and handed to
//               the page's Web Audio context, which plays each as a one-shot buffer. Browsers start
//               a page's audio only inside a user gesture: the context is made (or resumed) at the
//               end of every tap of any kind (pointerup, touchend, click) and at keydown; until the
//               first, effects are dropped silently. A hidden page suspends it.
// Main thread only.

#include <set>
#include <string>
#include <string_view>

#include "engine/audio/Audio.h"
#include "engine/haptics/Haptics.h"

namespace engine {

class WebHaptics final : public HapticsBackend {
 public:
  void Pulse(HapticPulse pulse) override;
};

class WebAudio final : public AudioBackend {
 public:
  static constexpr int kSampleRate = 48000;
  WebAudio();
  void Play(std::string_view effect) override;

 private:
  std::set<std::string, std::less<>> known_;
};

}  // namespace engine
