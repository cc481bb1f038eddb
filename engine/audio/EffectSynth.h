#pragma once
// EffectSynth: the game's sound effects, synthesised at start from a few tones each (no sample
// files). Pure computation: no device, no engine; the SDL back end renders every effect once when
// it opens and mixes the buffers afterwards.
//
// An effect is a sequence of tones played one after another. A tone sweeps its pitch from
// `startHz` to `endHz` over `seconds` (exponentially, so a sweep sounds even), with a continuous
// phase across the sweep, in one of three waveforms, at `volume` (0..1 of full scale). Its
// envelope rises linearly over kAttackSeconds and decays exponentially to silence at its end, so
// no tone starts or stops with a click.
//
//   "Pickup"    a quick rising blip (a bag lands on the stack)
//   "HandOver"  two bright notes going up (a passenger takes a bag)
//   "Win"       a rising major arpeggio
//   "Lose"      a slow falling buzz
// Samples are mono floats in [-1, 1].

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace engine::audio {

enum class Waveform : uint8_t { Sine, Square, Triangle };

struct Tone {
  float startHz = 440.f;
  float endHz = 440.f;
  float seconds = 0.1f;
  Waveform wave = Waveform::Sine;
  float volume = 0.5f;  ///< peak, 0..1 of full scale
};

inline constexpr float kAttackSeconds = 0.005f;

// The names of the effects, in the order above.
std::span<const std::string_view> EffectNames();
// The tones of the effect `name`; empty for a name that is not an effect.
std::span<const Tone> EffectTones(std::string_view name);

// Renders `tones` at `sampleRate` (samples per second, > 0).
std::vector<float> Synthesize(std::span<const Tone> tones, int sampleRate);
// Renders the effect `name`; empty for a name that is not an effect.
std::vector<float> SynthesizeEffect(std::string_view name, int sampleRate);

}  // namespace engine::audio
