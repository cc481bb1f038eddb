#pragma once
#include "app/Options.h"

namespace beltway {

// Beltway itself: loads the scene asset "scenes/Game" (build index 0) from the assets folder and
// plays it, in a window when one can be opened, else headless for `options.seconds` of game time.
// Answers the process exit code: 0 after a run; 1, with one line on stderr naming what is wrong,
// when the assets folder, the scene or one of its level templates cannot be used.
// The game's types (RegisterGameTypes) are registered before it is called.
int RunGame(const Options& options);

}  // namespace beltway
