#pragma once
// The windowed frame loop of the beltway executable.

#include "app/Options.h"

namespace engine {
class Engine;
}

namespace beltway {

// What RunWindowed answers when no display can be opened: the caller may then run the same engine
// headless. It is also a fitting process exit code (EX_UNAVAILABLE).
inline constexpr int kNoDisplay = 69;

// Opens the window on `engine` (whose scene is loaded already), with its sound and gamepad back
// ends, and runs frames at real time until the player closes the window; answers 0 then (Escape
// and P pause, engine/sdl/WindowSystem.h). With a screenshot path, saves the frame drawn once
// `screenshotAfter` seconds have passed and stops (1 if saving failed). With a capture folder,
// saves a frame every `captureEvery` seconds of real time there, from the first frame on.
// Answers kNoDisplay, after one log line, and leaves the engine untouched when there is no
// display or the build has no window layer.
int RunWindowed(engine::Engine& engine, const Options& options);

}  // namespace beltway
