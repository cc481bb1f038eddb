#pragma once
// A target difficulty curve for the level generator: for each level to make, the win rate one skill
// preset should have on it and the shapes the level may take. The file (assets/curve.json; README:
// "Level generator"):
//   format "beltway-curve", version 1
//   preset          the skill preset whose win rate the targets are (a name of assets/skills.json)
//   mustWin         the preset that must win every seed (default "expert")
//   seeds           games per preset and tuning, seeds 1..N (default 50: the level report's)
//   band            how far a measured win rate may lie from its target (default 0.05: 5 points)
//   maxRise         how much a level's win rate may lie above the level's before it (default 0.05)
//   levels          one object per level, in increasing order of `level`:
//     level           the level as the player sees it (1 = first)
//     winRate         the target, in [0, 1]
//     colours         [least, most] sections, each of its own colour, in [1, 4]
//     passengerCount  [least, most] bags per section (the section's `passengerCount`: its queue is
//                     two passengers shorter), in [3, 100]

#include <filesystem>
#include <string>
#include <vector>

struct CurveLevel {
  int level = 0;
  double winRate = 0.0;
  int coloursMin = 1, coloursMax = 4;
  int passengersMin = 3, passengersMax = 3;  ///< of the section's `passengerCount`
};

struct LevelCurve {
  std::string preset;
  std::string mustWin = "expert";
  int seeds = 50;
  double band = 0.05;
  double maxRise = 0.05;
  std::vector<CurveLevel> levels;

  // The entry for `level`, or nullptr.
  const CurveLevel* Find(int level) const;
};

// Reads `file`. On a missing or broken file answers false with `error` as one line naming the file
// and the field at fault: "<file>: levels[2].winRate: 1.5 is not a win rate in [0, 1]".
bool ReadLevelCurve(const std::filesystem::path& file, LevelCurve& out, std::string& error);
