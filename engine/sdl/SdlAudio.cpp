#include "engine/sdl/SdlAudio.h"

#include <SDL.h>

#include <span>

#include "engine/core/Log.h"

namespace engine {

std::unique_ptr<SdlAudio> SdlAudio::Open(std::string& error) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {  // reference-counted by SDL
    error = SDL_GetError();
    return nullptr;
  }
  std::unique_ptr<SdlAudio> audio(new SdlAudio());
  SDL_AudioSpec want{};
  want.freq = kSampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = 512;  // about 11 ms at 48 kHz: short enough for a blip to land with its moment
  want.callback = &SdlAudio::Fill;
  want.userdata = audio.get();
  SDL_AudioSpec got{};
  // The mixer renders at whatever rate the device takes; SDL converts the format and channels.
  audio->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &got, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (audio->device_ == 0) {
    error = SDL_GetError();
    audio.reset();  // quits the subsystem
    return nullptr;
  }
  // A new device starts paused, so its callback does not run yet.
  audio->mixer_ = audio::EffectMixer(got.freq);
  audio->mixer_.LoadAll();
  SDL_PauseAudioDevice(audio->device_, 0);
  return audio;
}

SdlAudio::~SdlAudio() {
  if (device_ != 0) SDL_CloseAudioDevice(device_);  // waits for a running callback to end
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::string SdlAudio::driver() const {
  const char* name = SDL_GetCurrentAudioDriver();
  return name ? name : "";
}

void SdlAudio::Play(std::string_view effect) {
  SDL_LockAudioDevice(device_);
  const bool known = mixer_.Start(effect);
  SDL_UnlockAudioDevice(device_);
  if (!known && unknown_.insert(std::string(effect)).second)
    Log::Warning("Audio: there is no sound effect called \"" + std::string(effect) + "\"");
}

size_t SdlAudio::playing() {
  SDL_LockAudioDevice(device_);
  const size_t n = mixer_.playing();
  SDL_UnlockAudioDevice(device_);
  return n;
}

void SdlAudio::Fill(void* self, uint8_t* stream, int bytes) {
  auto* samples = reinterpret_cast<float*>(stream);
  static_cast<SdlAudio*>(self)->mixer_.Mix(std::span<float>(samples, static_cast<size_t>(bytes) / sizeof(float)), kGain);
}

}  // namespace engine
