/*
 * Turns an effect name into its constant table of tones and renders that table sample by sample
 * into one buffer. Each tone starts at phase zero and appends to what the tones before it wrote.
 * The envelope is zero at both ends of a tone, which hides the jump in the waveform between
 * neighbours. An unknown name gives an empty table and so an empty buffer.
 */
#include "engine/audio/EffectSynth.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace engine::audio {

namespace {

// Pitches in hertz (equal temperament, A4 = 440).
constexpr float kC5 = 523.25f, kE5 = 659.26f, kG5 = 783.99f, kC6 = 1046.5f;

constexpr std::array<std::string_view, 4> kNames = {"Pickup", "HandOver", "Win", "Lose"};
constexpr std::array kPickup = {Tone{520.f, 1040.f, 0.09f, Waveform::Triangle, 0.55f}};
constexpr std::array kHandOver = {Tone{kE5, kE5, 0.07f, Waveform::Sine, 0.5f},
                                  Tone{kC6 * 1.189f, kC6 * 1.189f, 0.11f, Waveform::Sine, 0.5f}};
constexpr std::array kWin = {Tone{kC5, kC5, 0.11f, Waveform::Triangle, 0.5f},
                             Tone{kE5, kE5, 0.11f, Waveform::Triangle, 0.5f},
                             Tone{kG5, kG5, 0.11f, Waveform::Triangle, 0.5f},
                             Tone{kC6, kC6, 0.32f, Waveform::Triangle, 0.55f}};
constexpr std::array kLose = {Tone{330.f, 250.f, 0.2f, Waveform::Square, 0.25f},
                              Tone{250.f, 140.f, 0.42f, Waveform::Square, 0.25f}};

const double kLast = std::exp(-4.0);  // the decay's value at the tone's end

float Wave(Waveform wave, double phase) {  // phase in cycles, [0, 1)
  switch (wave) {
    case Waveform::Sine:
      return static_cast<float>(std::sin(2.0 * std::numbers::pi * phase));
    case Waveform::Square:
      return phase < 0.5 ? 1.f : -1.f;
    // Climbs from -1 at phase 0 to 1 at phase 0.5, then falls back; phase 0.25 gives 0.
    case Waveform::Triangle:
      return static_cast<float>(phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase);
  }
  return 0.f;
}

}  // namespace

std::span<const std::string_view> EffectNames() { return kNames; }

std::span<const Tone> EffectTones(std::string_view name) {
  if (name == "Pickup") return kPickup;
  if (name == "HandOver") return kHandOver;
  if (name == "Win") return kWin;
  if (name == "Lose") return kLose;
  return {};
}

std::vector<float> Synthesize(std::span<const Tone> tones, int sampleRate) {
  std::vector<float> out;
  if (sampleRate <= 0) return out;
  const double rate = static_cast<double>(sampleRate);
  for (const Tone& tone : tones) {
    // A tone of 0.09 s at 48000 samples per second becomes 4320 samples; a negative or tiny
    // duration becomes 0 and is skipped.
    const auto count = static_cast<size_t>(std::max(0.0, std::round(tone.seconds * rate)));
    if (count == 0) continue;
    const double length = static_cast<double>(count) / rate;
    // The floor of 1 keeps a start pitch of zero from dividing by zero.
    const double ratio = tone.endHz / std::max(tone.startHz, 1.f);
    // A tone shorter than two attacks spends half its length rising, so it still has a decay.
    const double attack = std::min<double>(kAttackSeconds, length * 0.5);
    double phase = 0.0;
    out.reserve(out.size() + count);
    for (size_t i = 0; i < count; ++i) {
      const double t = static_cast<double>(i) / rate;
      // Halfway through a sweep from 520 to 1040 Hz the ratio of 2 gives 520 * 2^0.5, about 735
      // Hz.
      const double hz = tone.startHz * std::pow(ratio, t / length);
      // Rises over the attack, then falls as e^(-4u) (u: 0..1 of the rest), reaching zero at the end.
      const double u = std::clamp((t - attack) / std::max(length - attack, 1e-9), 0.0, 1.0);
      // Subtracting kLast and rescaling makes the decay run from exactly 1 at u = 0 to exactly 0
      // at u = 1.
      const double envelope = t < attack ? t / attack : (std::exp(-4.0 * u) - kLast) / (1.0 - kLast);
      const float sample = Wave(tone.wave, phase) * static_cast<float>(envelope) * std::clamp(tone.volume, 0.f, 1.f);
      out.push_back(std::clamp(sample, -1.f, 1.f));
      // Adding up the phase step by step keeps the wave unbroken while the pitch changes; the wrap
      // below keeps it in the range Wave expects.
      phase += hz / rate;
      phase -= std::floor(phase);
    }
    // The loop stops one step short of the tone's full length, where the envelope is still
    // slightly above zero.
    out.back() = 0.f;  // the last sample is the end of the decay
  }
  return out;
}

std::vector<float> SynthesizeEffect(std::string_view name, int sampleRate) {
  return Synthesize(EffectTones(name), sampleRate);
}

}  // namespace engine::audio
