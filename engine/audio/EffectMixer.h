#pragma once
// EffectMixer: the voices of the effects playing now, mixed into an output buffer. Pure
// computation, no device: the SDL back end calls Mix from its audio thread under the device's
// lock, and Start from the main thread under the same lock.
//
// Effects are rendered once (Load) at the mixer's sample rate. Start adds a voice at the first
// sample; when all kMaxVoices are busy the oldest voice gives way. Mix adds every voice into the
// (cleared) output at `gain`, clamps to [-1, 1] and drops finished voices. Mono floats.

#include <array>
#include <cstddef>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine::audio {

class EffectMixer {
 public:
  static constexpr size_t kMaxVoices = 8;

  explicit EffectMixer(int sampleRate);

  // Renders every effect of EffectSynth.h.
  void LoadAll();
  void Load(std::string_view name, std::vector<float> samples);
  bool Has(std::string_view name) const;

  // Answers false (and plays nothing) for an effect that was not loaded.
  bool Start(std::string_view name);
  void Mix(std::span<float> out, float gain = 1.f);

  size_t playing() const;
  int sampleRate() const { return sampleRate_; }

 private:
  struct Voice {
    const std::vector<float>* samples = nullptr;  // null: free
    size_t position = 0;
    unsigned long long started = 0;  // start order, for giving way
  };

  int sampleRate_;
  std::map<std::string, std::vector<float>, std::less<>> effects_;
  std::array<Voice, kMaxVoices> voices_{};
  unsigned long long starts_ = 0;
};

}  // namespace engine::audio
