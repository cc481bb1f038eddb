#pragma once
// Haptics: the light and medium pulses the game gives, behind a back end the platform chooses.
//
// Contract:
//   - LightPulse/MediumPulse go to the current engine's back end at once, in call order, unless the
//     stored setting "HapticsMuted" (integer, non-zero: muted) is set; muted pulses reach no back
//     end at all. The setting survives restarts like every stored setting.
//   - Back ends: silent by default (headless); RecordingHaptics in tests; the window layer installs
//     a gamepad rumble (engine/sdl/GamepadHaptics.h). Each engine has its own back end, which goes
//     with the engine.
//   - A back end must not block the frame: a pulse starts an effect and returns.
// Main thread only.

#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>

namespace engine {

enum class HapticPulse : uint8_t { Light, Medium };

const char* ToString(HapticPulse pulse);

class HapticsBackend {
 public:
  virtual ~HapticsBackend() = default;
  virtual void Pulse(HapticPulse pulse) = 0;
};

namespace Haptics {

inline constexpr std::string_view kMutedKey = "HapticsMuted";

void LightPulse();
void MediumPulse();
void Pulse(HapticPulse pulse);

bool muted();
void SetMuted(bool muted);

// The current engine's back end (the silent one until another is installed).
HapticsBackend& backend();
// Installs `backend` on the current engine, replacing (and destroying) the one there.
HapticsBackend& SetBackend(std::unique_ptr<HapticsBackend> backend);
template <class T, class... Args>
T& Install(Args&&... args) {
  return static_cast<T&>(SetBackend(std::make_unique<T>(std::forward<Args>(args)...)));
}

}  // namespace Haptics
}  // namespace engine
