#pragma once
// The beltway executable's headless autoplay, replay and level report.

#include "app/Options.h"

namespace beltway {

// `--headless --autoplay`: plays `options.levels` levels from `options.level` with the autopilot,
// prints one line per level and a last line "hash <16 hex digits>". Exit code 0 when every level
// was won, 1 when one was lost or the run could not be played.
int RunAutoplay(const Options& options);

// `--replay FILE`: plays a recording back headless, prints the same lines as the recorded run and
// its final hash. Exit code 1 when the recording is refused (unreadable, another format version,
// a level file changed since) or the replay ends on another hash than the recording's; else as
// RunAutoplay.
int RunReplay(const Options& options);

// `--report [FILE]`: plays every authored level headless over seeds 1..10 with the autopilot and
// writes a Markdown table (FILE) and the same figures as CSV beside it (FILE with .csv). Exit code
// 0 when written, 1 when it could not be.
int RunReport(const Options& options);

}  // namespace beltway
