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

// Opens the window on `engine` (whose scene is loaded already) and runs frames at real time until
// the player closes the window or presses Escape; answers 0 then. With a screenshot path, saves
// the frame drawn once `screenshotAfter` seconds have passed and stops (1 if saving failed).
// Answers kNoDisplay, after one log line, and leaves the engine untouched when there is no
// display or the build has no window layer.
int RunWindowed(engine::Engine& engine, const Options& options);

}  // namespace beltway
