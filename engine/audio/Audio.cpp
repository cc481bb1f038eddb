/*
 * Routes effect names to a back end held by a subsystem of the current engine, which the first
 * call that needs it adds with a silent back end in place, so callers have no set-up step.
 */
#include "engine/audio/Audio.h"

#include "engine/core/Settings.h"
#include "engine/scene/Engine.h"

namespace engine {

namespace {

class SilentAudio final : public AudioBackend {
 public:
  void Play(std::string_view) override {}
};

// Holds the engine's back end, so that it lives and dies with the engine.
class AudioService final : public Subsystem {
 public:
  std::unique_ptr<AudioBackend> backend = std::make_unique<SilentAudio>();
};

AudioService& Service() {
  Engine& engine = Engine::Current();
  if (auto* service = engine.GetSubsystem<AudioService>()) return *service;
  return engine.AddSubsystem<AudioService>();
}

}  // namespace

namespace Audio {

void Play(std::string_view effect) {
  // Checked first, so a muted effect does not even create the subsystem.
  if (muted()) return;
  Service().backend->Play(effect);
}

bool muted() { return Settings::Stored().GetInt(kMutedKey, 0) != 0; }
void SetMuted(bool muted) { Settings::Stored().SetInt(kMutedKey, muted ? 1 : 0); }

AudioBackend& backend() { return *Service().backend; }

AudioBackend& SetBackend(std::unique_ptr<AudioBackend> backend) {
  AudioService& service = Service();
  // Replacing the pointer destroys the old back end, so references handed out earlier by backend()
  // or SetBackend end here.
  service.backend = backend ? std::move(backend) : std::make_unique<SilentAudio>();
  return *service.backend;
}

}  // namespace Audio
}  // namespace engine
