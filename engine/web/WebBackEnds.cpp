#include "engine/web/WebBackEnds.h"

#include <emscripten.h>

#include <vector>

#include "engine/audio/EffectSynth.h"

namespace engine {

namespace {

// clang-format off
// Before the page's first tap the browser refuses (and complains about) a vibration.
EM_JS(void, beltway_vibrate, (int milliseconds), {
  if (!navigator.vibrate) return;
  if (navigator.userActivation && !navigator.userActivation.hasBeenActive) return;
  navigator.vibrate(milliseconds);
});
// Keeps the samples of effect `name` for the page's audio context.
EM_JS(void, beltway_audio_load, (const char* name, const float* samples, int count, int rate), {
  Module.beltwayEffects = Module.beltwayEffects || {};
  Module.beltwayEffects[UTF8ToString(name)] = { samples: HEAPF32.slice(samples >> 2, (samples >> 2) + count), rate: rate };
  if (Module.beltwayAudioArmed) return;
  Module.beltwayAudioArmed = true;
  // The context may start only inside a user gesture, and browsers grant a tap's at its end
  // (touchend, pointerup, click), not at touchstart or a touch's pointerdown; a hidden page
  // suspends it, and the next gesture wakes it.
  var start = function() {
    if (document.hidden) return;
    try {
      if (!Module.beltwayAudio) Module.beltwayAudio = new (window.AudioContext || window.webkitAudioContext)();
      if (Module.beltwayAudio.state !== 'running') Module.beltwayAudio.resume();
    } catch (e) {
      console.warn('Beltway: no sound: ' + e);
    }
  };
  ['pointerup', 'touchend', 'click', 'keydown'].forEach(function(type) { document.addEventListener(type, start, true); });
  document.addEventListener('visibilitychange', function() {
    if (document.hidden && Module.beltwayAudio && Module.beltwayAudio.state === 'running') Module.beltwayAudio.suspend();
  });
});
EM_JS(void, beltway_audio_play, (const char* name), {
  var audio = Module.beltwayAudio;
  var effect = Module.beltwayEffects && Module.beltwayEffects[UTF8ToString(name)];
  if (!audio || audio.state !== 'running' || !effect) return;
  var buffer = audio.createBuffer(1, effect.samples.length, effect.rate);
  buffer.copyToChannel(effect.samples, 0);
  var source = audio.createBufferSource();
  source.buffer = buffer;
  var gain = audio.createGain();
  gain.gain.value = 0.6;
  source.connect(gain);
  gain.connect(audio.destination);
  source.start();
});
// clang-format on

}  // namespace

void WebHaptics::Pulse(HapticPulse pulse) { beltway_vibrate(pulse == HapticPulse::Light ? 15 : 35); }

WebAudio::WebAudio() {
  for (std::string_view name : audio::EffectNames()) {
    const std::vector<float> samples = audio::SynthesizeEffect(name, kSampleRate);
    // An effect without samples stays out of known_, so Play drops it before the page has to make
    // a buffer of length zero.
    if (samples.empty()) continue;
    const std::string key(name);
    // The page's slice() copies the floats out of the heap, so the vector may go at the end of
    // this pass.
    beltway_audio_load(key.c_str(), samples.data(), static_cast<int>(samples.size()), kSampleRate);
    known_.insert(key);
  }
}

void WebAudio::Play(std::string_view effect) {
  // The set compares transparently, so the view needs no temporary string; the stored key supplies
  // the terminating null that UTF8ToString needs.
  auto it = known_.find(effect);
  if (it == known_.end()) return;
  beltway_audio_play(it->c_str());
}

}  // namespace engine
