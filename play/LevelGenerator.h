#pragma once
// The level generator: makes level templates for a target curve (play/LevelCurve.h) by playing
// candidate tunings headless and keeping one whose figures fall inside the curve's band.
//
// A candidate is a shape -- how many sections, which colours, bags per section, the belt's speed,
// how far apart the sections stand -- and a pause between two bag releases (`spawnTime`). For each
// shape in turn the search bisects the pause on a grid of 0.05 s, starting from the level before's,
// for a tuning that fits: the curve's preset wins within `band` of the target (and no more than
// `maxRise` above the level before), the curve's `mustWin` preset wins every seed, and a player
// who taps to play and then stands still loses. It goes on toward the target while the fit is more
// than one game in 50 off, and keeps the closest fit of the first shape that has one. A tuning that
// asks exactly what the level before asked is passed over. Every game starts from the real scene,
// so each candidate also passes the start-up level check (game/flow/LevelCheck.h) or is refused
// with its reason.
//
// Levels are written as they are found, each to levels/LevelNN.json in the assets folder with the
// layout and key order of the hand-written ones, and appended to the `levels` of scenes/Game.json;
// the candidates are played in a scratch copy of the assets folder, so a search cut short leaves
// the levels found before it and nothing half-made.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/data/Json.h"
#include "play/LevelCurve.h"
#include "play/SkillModel.h"
#include "play/WinRate.h"

namespace beltway {

struct SectionPlace {
  std::string colour;  ///< a hall colour key: "Red", "Blue", "Yellow", "Green"
  double z = 0.0;      ///< along the belt, in the level's frame (the carrier reaches -3 to 15)
  int passengerCount = 0;
};

// A level's tuning as its file states it.
struct LevelTuning {
  double spawnTime = 2.0;  ///< seconds between two bag releases
  double beltSpeed = 0.05;
  double playerSpeed = 0.3;
  std::vector<SectionPlace> sections;  ///< top of the screen first, as the hand-written files list them
};

// The tuning a level file states, as far as SameDemands compares it (a field left out holds the
// game's default; a section's count from its template is not looked up).
LevelTuning TuningOfFile(const engine::Json& file);
// Whether two tunings ask the same of a player: they differ at most in the colours' order.
bool SameDemands(const LevelTuning& a, const LevelTuning& b);

// The level template for `tuning`, named `name`, as the hand-written ones are laid out.
engine::Json LevelTemplateJson(const std::string& name, const LevelTuning& tuning);

// A level file's text in the layout of the hand-written ones: each object one key a line, a list
// of plain values on one line, two spaces per level, a final newline.
std::string FormatLevelFile(const engine::Json& file);

// Appends the level template `asset` ("levels/Level13") to the `levels` of the LevelManager in the
// scene file `sceneFile`, keeping the file's text as it is around the new entry. False with `error`
// when the file cannot be read, has no such list, or cannot be written (the file is then unchanged).
bool AppendLevelToScene(const std::filesystem::path& sceneFile, const std::string& asset, std::string& error);

// The level file name of level `level` as the player sees it: "levels/Level07".
std::string LevelAssetName(int level);

// Plays the listed level `level` (as the player sees it) of `assets` over seeds 1..`seeds`, each
// game on a fresh engine in one of `jobs` worker processes, as `skill`; a null `skill` is a player
// who taps to play and never touches the joystick again. False with `error` when a game cannot be
// played (a level refused by the start-up check among them). `games`, when given, gets each
// game's figures in the order of the seeds.
bool PlayLevelGames(const std::filesystem::path& assets, int level, const SkillPreset* skill, int seeds, int jobs,
                    float frameTime, WinRate& out, std::string& error, std::vector<LevelResult>* games = nullptr);

struct GeneratorSettings {
  std::filesystem::path assetsFolder;  ///< written: its levels/ and scenes/Game.json
  LevelCurve curve;
  SkillPreset preset;   ///< the curve's `preset`
  SkillPreset mustWin;  ///< the curve's `mustWin`
  int first = 1, last = 1;  ///< the levels to make; `first` is one past the last listed level
  int jobs = 1;
  float frameTime = 1.f / 60.f;
  std::function<void(const std::string&)> progress;  ///< one line per tuning tried and per level made
};

struct GeneratedLevel {
  int level = 0;
  std::string asset;
  LevelTuning tuning;
  WinRate target;      ///< the curve's preset on the tuning kept
  WinRate winner;      ///< the `mustWin` preset on it
  int tuningsTried = 0;
};

// Makes levels `first`..`last`; answers false with `error` set at the first level no tuning fits
// (the levels before it are written) or when a game cannot be played.
bool GenerateLevels(const GeneratorSettings& settings, std::vector<GeneratedLevel>& out, std::string& error);

}  // namespace beltway
