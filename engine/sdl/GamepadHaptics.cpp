/*
 * Opens a game controller on demand and plays short rumbles on it. Pulse and hasGamepad both go
 * through Gamepad(), which closes a detached pad and looks for another, so neither keeps using the
 * handle of a pulled-out device.
 */
#include "engine/sdl/GamepadHaptics.h"

#include <SDL.h>

#include <string>

#include "engine/core/Log.h"

namespace engine {

GamepadHaptics::GamepadHaptics() {
  // Reference-counted by SDL, so the window layer's own initialisation and ours do not clash.
  available_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  if (!available_) Log::Info(std::string("Gamepad rumble is off: ") + SDL_GetError());
}

GamepadHaptics::~GamepadHaptics() {
  // The pad is closed before its subsystem, which is released only if its start succeeded, keeping
  // SDL's count balanced.
  if (pad_) SDL_GameControllerClose(pad_);
  if (available_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

SDL_GameController* GamepadHaptics::Gamepad() {
  if (!available_) return nullptr;
  if (pad_ && !SDL_GameControllerGetAttached(pad_)) {
    SDL_GameControllerClose(pad_);
    pad_ = nullptr;
  }
  if (!pad_) {
    for (int i = 0; i < SDL_NumJoysticks() && !pad_; ++i)
      if (SDL_IsGameController(i)) pad_ = SDL_GameControllerOpen(i);
  }
  return pad_;
}

bool GamepadHaptics::hasGamepad() { return Gamepad() != nullptr; }

void GamepadHaptics::Pulse(HapticPulse pulse) {
  SDL_GameController* pad = Gamepad();
  if (!pad) return;
  const Rumble& r = pulse == HapticPulse::Light ? kLight : kMedium;
  SDL_GameControllerRumble(pad, r.low, r.high, r.milliseconds);  // a pad without motors refuses: fine
}

}  // namespace engine
