/*
 * Checks a request for new levels against the curve file, the skill presets, the scene's level
 * list and the files on disk, and only then hands it to GenerateLevels. GeneratorSettings gathers
 * what those checks read, and the outcome comes back as one GeneratedLevel per line printed. Exit
 * code 2 means the asked range does not fit the scene or the curve; 1 means an input could not be
 * used or the generation failed; a code from SkillPresetsOf is passed on as it is. Results go to
 * stdout, progress and errors to stderr.
 */
#include "app/GenerateLevels.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "app/Autoplay.h"
#include "play/HeadlessPlay.h"
#include "play/LevelCurve.h"
#include "play/LevelGenerator.h"
#include "play/SkillModel.h"
#include "play/Workers.h"

namespace beltway {

int RunGenerateLevels(const Options& options) {
  const std::filesystem::path assets = AssetsOf(options);
  std::string error;
  LevelCurve curve;
  if (!ReadLevelCurve(options.curveFile, curve, error)) {
    std::fprintf(stderr, "beltway: %s\n", error.c_str());
    return 1;
  }
  // The skill option is blanked in a copy, so it has no say in which presets are loaded: the curve
  // names the two used here.
  Options all = options;
  all.skill.clear();
  std::vector<SkillPreset> presets;
  if (const int code = SkillPresetsOf(all, assets, presets); code != 0) return code;
  GeneratorSettings settings;
  // Each tuple carries a pointer into `settings`, so the assignment at the end of the loop body
  // fills that field although the tuple itself is const.
  for (const auto& [field, name, preset] :
       {std::tuple{"preset", curve.preset, &settings.preset}, std::tuple{"mustWin", curve.mustWin, &settings.mustWin}}) {
    const SkillPreset* found = FindSkillPreset(presets, name);
    if (!found) {
      std::string names;
      for (const SkillPreset& p : presets) names += (names.empty() ? "" : ", ") + p.name;
      std::fprintf(stderr, "beltway: %s: %s: \"%s\" is no preset of %s (it holds %s)\n",
                   options.curveFile.string().c_str(), field, name.c_str(), (assets / kSkillFile).string().c_str(),
                   names.c_str());
      return 1;
    }
    *preset = *found;
  }

  // An empty list counts as failure, with the reason in `error`.
  const std::vector<std::string> listed = AuthoredLevels(assets, error);
  if (listed.empty()) {
    std::fprintf(stderr, "beltway: %s\n", error.c_str());
    return 1;
  }
  const std::string range = std::to_string(options.generateFirst) + ".." + std::to_string(options.generateLast);
  // New levels must follow the listed ones without gap or overlap: with 30 listed, only a range
  // starting at 31 passes.
  if (options.generateFirst != static_cast<int>(listed.size()) + 1) {
    std::fprintf(stderr,
                 "beltway: --generate-levels %s: the scene lists %zu levels, so the levels made start at %zu (see "
                 "beltway --help)\n",
                 range.c_str(), listed.size(), listed.size() + 1);
    return 2;
  }
  // The whole range is checked before any level is made, so a missing curve entry for the last one
  // stops the run at once.
  for (int level = options.generateFirst; level <= options.generateLast; ++level) {
    if (!curve.Find(level)) {
      std::fprintf(stderr, "beltway: --generate-levels %s: %s: levels: no level %d (see beltway --help)\n",
                   range.c_str(), options.curveFile.string().c_str(), level);
      return 2;
    }
    const std::filesystem::path file = assets / (LevelAssetName(level) + ".json");
    std::error_code ec;
    if (std::filesystem::exists(file, ec)) {
      std::fprintf(stderr, "beltway: %s is there already, but the scene does not list it: move it away first\n",
                   file.string().c_str());
      return 1;
    }
  }

  settings.assetsFolder = assets;
  settings.curve = curve;
  settings.first = options.generateFirst;
  settings.last = options.generateLast;
  // Zero or a negative number of jobs means one per core as CoreCount gives it.
  settings.jobs = options.jobs > 0 ? options.jobs : CoreCount();
  settings.frameTime = options.frameTime;
  settings.progress = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
  const auto began = std::chrono::steady_clock::now();
  std::vector<GeneratedLevel> made;
  const bool ok = GenerateLevels(settings, made, error);
  // Printed before `ok` is looked at, so whatever `made` holds after a failure is still reported.
  for (const GeneratedLevel& l : made)
    std::printf("level %d (%s): %s %d/%d, %s %d/%d, %d tunings tried\n", l.level, l.asset.c_str(),
                settings.preset.name.c_str(), l.target.wins, l.target.runs, settings.mustWin.name.c_str(),
                l.winner.wins, l.winner.runs, l.tuningsTried);
  // Flushed so that the results come out ahead of the closing stderr line when both streams share
  // a terminal.
  std::fflush(stdout);
  if (!ok) {
    std::fprintf(stderr, "beltway: %s\n", error.c_str());
    return 1;
  }
  std::fprintf(stderr, "made %zu levels in %.1f s of wall time on %d worker processes\n", made.size(),
               std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count(), settings.jobs);
  return 0;
}

}  // namespace beltway
