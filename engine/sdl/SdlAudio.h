#pragma once
// SdlAudio: the desktop audio back end. Opens the default SDL audio output (mono floats at 48 kHz,
// or what the device gives instead), renders the game's effects once (engine/audio/EffectSynth.h)
// and mixes the ones playing on SDL's audio thread (engine/audio/EffectMixer.h).
//
// Open answers nullptr, with the reason, when SDL has no audio output (no sound server or card);
// the engine then keeps its silent back end. Play takes the device lock for the moment it adds a
// voice and returns. An effect name the mixer does not know is logged once and ignored. Main
// thread only (but for the callback, which SDL runs on its own thread).

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "engine/audio/Audio.h"
#include "engine/audio/EffectMixer.h"

namespace engine {

class SdlAudio final : public AudioBackend {
 public:
  static constexpr int kSampleRate = 48000;
  static constexpr float kGain = 0.6f;  // headroom for a few voices at once

  static std::unique_ptr<SdlAudio> Open(std::string& error);
  ~SdlAudio() override;
  SdlAudio(const SdlAudio&) = delete;
  SdlAudio& operator=(const SdlAudio&) = delete;

  void Play(std::string_view effect) override;

  int sampleRate() const { return mixer_.sampleRate(); }
  std::string driver() const;
  // Voices sounding now (takes the device lock).
  size_t playing();

 private:
  SdlAudio() = default;
  static void Fill(void* self, uint8_t* stream, int bytes);

  uint32_t device_ = 0;
  audio::EffectMixer mixer_{kSampleRate};
  std::set<std::string, std::less<>> unknown_;
};

}  // namespace engine
