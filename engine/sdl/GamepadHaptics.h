#pragma once
// GamepadHaptics: the desktop haptics back end. A pulse rumbles the first connected gamepad (SDL
// game controller) briefly; with no gamepad, or where SDL's controller support cannot start, it
// does nothing.
//
// A pad plugged in later is picked up at the next pulse, and one pulled out is let go; the device
// list is as fresh as the window's event pumping keeps it. A rumble starts an effect and returns at
// once. Main thread only.

#include <cstdint>

#include "engine/haptics/Haptics.h"

struct _SDL_GameController;

namespace engine {

class GamepadHaptics final : public HapticsBackend {
 public:
  // Strength of the low- and high-frequency motors (0..65535) and duration of each pulse.
  struct Rumble {
    uint16_t low, high;
    uint32_t milliseconds;
  };
  static constexpr Rumble kLight{0x3000, 0x5000, 40};
  static constexpr Rumble kMedium{0x6000, 0x9000, 70};

  GamepadHaptics();
  ~GamepadHaptics() override;
  GamepadHaptics(const GamepadHaptics&) = delete;
  GamepadHaptics& operator=(const GamepadHaptics&) = delete;

  void Pulse(HapticPulse pulse) override;

  // Whether SDL's controller support started.
  bool available() const { return available_; }
  // Whether a gamepad is open now (looks for one if none is).
  bool hasGamepad();

 private:
  _SDL_GameController* Gamepad();

  bool available_ = false;
  _SDL_GameController* pad_ = nullptr;
};

}  // namespace engine
