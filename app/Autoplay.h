#pragma once
// The beltway executable's headless autoplay, replay and level report.

#include <filesystem>
#include <vector>

#include "app/Options.h"

struct SkillPreset;

namespace beltway {

// `--headless --autoplay`: plays `options.levels` levels from `options.level` with the autopilot
// (as the `--skill` preset when one is given),
// prints one line per level and a last line "hash <16 hex digits>". Exit code 0 when every level
// was won, 1 when one was lost or the run could not be played.
int RunAutoplay(const Options& options);

// `--replay FILE`: plays a recording back headless, prints the same lines as the recorded run and
// its final hash. Exit code 1 when the recording is refused (unreadable, another format version,
// a level file changed since) or the replay ends on another hash than the recording's; else as
// RunAutoplay.
int RunReplay(const Options& options);

// `--report [FILE]`: plays every listed level (or `--level N --levels K` of them) headless with the
// autopilot as every preset of assets/skills.json (or the one `--skill` names) over seeds
// 1..`--seeds`, on `--jobs` worker processes, and writes the win-rate report as Markdown (FILE) and
// CSV beside it (FILE with .csv); progress on stderr. Exit code 0 when written, 1 when it could
// not be, 2 for levels the scene does not list.
int RunReport(const Options& options);

// The assets folder as app/AssetsFolder.h finds it; when there is none, the place a refusal names.
std::filesystem::path AssetsOf(const Options& options);

// The presets of `assets`/skills.json that a run plays: the one `--skill` names, else every one.
// Answers 0, or the exit code of a refusal it has printed: 1 for a missing or broken file, 2 for a
// name the file does not hold.
int SkillPresetsOf(const Options& options, const std::filesystem::path& assets, std::vector<SkillPreset>& out);

}  // namespace beltway
