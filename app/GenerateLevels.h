#pragma once
// The beltway executable's level generator.

#include "app/Options.h"

namespace beltway {

// `--generate-levels FIRST..LAST --curve FILE`: makes levels FIRST to LAST for the target curve
// (play/LevelCurve.h) with play/LevelGenerator.h on `--jobs` worker processes, writes each to
// assets/levels/LevelNN.json and appends it to the levels of assets/scenes/Game.json; one line per
// tuning tried on stderr, one per level made on stdout. FIRST must follow the last listed level.
// Exit code 0 when every level was made; 1 for a broken curve or preset file, a level file in the
// way, or a level no tuning fits (the levels made before it are kept); 2 for levels the command
// line cannot have (not following the listed ones, or not in the curve).
int RunGenerateLevels(const Options& options);

}  // namespace beltway
