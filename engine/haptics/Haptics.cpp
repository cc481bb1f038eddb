/*
 * Sends pulses to the current engine's back end unless the stored mute setting is on. The back end
 * sits in a subsystem that the first unmuted pulse, or the first access to the back end, adds to
 * the engine. That holder is never left without a back end, so callers use it unchecked.
 */
#include "engine/haptics/Haptics.h"

#include "engine/core/Settings.h"
#include "engine/scene/Engine.h"

namespace engine {

namespace {

class SilentHaptics final : public HapticsBackend {
 public:
  void Pulse(HapticPulse) override {}
};

// Holds the engine's back end, so that it lives and dies with the engine.
class HapticsService final : public Subsystem {
 public:
  std::unique_ptr<HapticsBackend> backend = std::make_unique<SilentHaptics>();
  SubsystemRank rank() const override { return SubsystemRank::Services; }
};

HapticsService& Service() {
  Engine& engine = Engine::Current();
  if (auto* service = engine.GetSubsystem<HapticsService>()) return *service;
  return engine.AddSubsystem<HapticsService>();
}

}  // namespace

const char* ToString(HapticPulse pulse) {
  switch (pulse) {
    case HapticPulse::Light: return "Light";
    case HapticPulse::Medium: return "Medium";
  }
  return "Unknown";
}

namespace Haptics {

void LightPulse() { Pulse(HapticPulse::Light); }
void MediumPulse() { Pulse(HapticPulse::Medium); }

void Pulse(HapticPulse pulse) {
  // Read at every pulse, so a change counts from the next one. A muted pulse returns before
  // Service() and adds no subsystem.
  if (muted()) return;
  Service().backend->Pulse(pulse);
}

bool muted() { return Settings::Stored().GetInt(kMutedKey, 0) != 0; }
void SetMuted(bool muted) { Settings::Stored().SetInt(kMutedKey, muted ? 1 : 0); }

HapticsBackend& backend() { return *Service().backend; }

HapticsBackend& SetBackend(std::unique_ptr<HapticsBackend> backend) {
  HapticsService& service = Service();
  // Null installs the silent back end. References to the previous one dangle from here on.
  service.backend = backend ? std::move(backend) : std::make_unique<SilentHaptics>();
  return *service.backend;
}

}  // namespace Haptics
}  // namespace engine
