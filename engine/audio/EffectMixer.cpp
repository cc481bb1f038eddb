/*
 * Plays effect buffers through a fixed set of voices that point into the effects_ map. Start
 * claims a voice, each Mix moves it on by the samples it added, and a null pointer marks it free
 * again. Loading other effects leaves those pointers good, because map nodes stay where they are.
 */
#include "engine/audio/EffectMixer.h"

#include <algorithm>

#include "engine/audio/EffectSynth.h"

namespace engine::audio {

EffectMixer::EffectMixer(int sampleRate) : sampleRate_(std::max(sampleRate, 1)) {}

void EffectMixer::LoadAll() {
  for (std::string_view name : EffectNames()) Load(name, SynthesizeEffect(name, sampleRate_));
}

void EffectMixer::Load(std::string_view name, std::vector<float> samples) {
  // A voice may point at the buffer being replaced: it stops.
  if (auto it = effects_.find(name); it != effects_.end())
    for (Voice& v : voices_)
      if (v.samples == &it->second) v.samples = nullptr;
  effects_.insert_or_assign(std::string(name), std::move(samples));
}

bool EffectMixer::Has(std::string_view name) const { return effects_.find(name) != effects_.end(); }

bool EffectMixer::Start(std::string_view name) {
  auto it = effects_.find(name);
  if (it == effects_.end()) return false;
  Voice* slot = &voices_.front();
  for (Voice& v : voices_) {
    if (!v.samples) {
      slot = &v;
      break;
    }
    if (v.started < slot->started) slot = &v;
  }
  *slot = Voice{&it->second, 0, ++starts_};
  return true;
}

void EffectMixer::Mix(std::span<float> out, float gain) {
  std::fill(out.begin(), out.end(), 0.f);
  for (Voice& v : voices_) {
    if (!v.samples) continue;
    const std::vector<float>& s = *v.samples;
    // With 300 samples left and an output of 256, this call adds 256; the next adds 44, frees the
    // voice and leaves the rest as it was.
    const size_t n = std::min(out.size(), s.size() - v.position);
    for (size_t i = 0; i < n; ++i) out[i] += s[v.position + i] * gain;
    v.position += n;
    if (v.position >= s.size()) v.samples = nullptr;
  }
  // Clamping waits for the full sum: 0.8 + 0.7 - 0.6 gives 0.9, while clamping after each voice
  // would give 0.4.
  for (float& x : out) x = std::clamp(x, -1.f, 1.f);
}

size_t EffectMixer::playing() const {
  return static_cast<size_t>(std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.samples; }));
}

}  // namespace engine::audio
