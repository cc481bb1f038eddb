#pragma once
// The level check: whether a level template can be played to an end.
//
// Every authored value of the level's objects must lie in its field's allowed values (the table in
// AuthoredRanges.h, the same the scene reader enforces), and every section within the carrier's
// reach. A level that has no section, or no section with passengers, can never be won or lost; a section
// with passengers but no collector tag or trigger, or bags of no colour of the hall, can never be
// served; a level whose sections need passengers with no passenger template would pick from
// nothing. The check refuses each of these before the level is created. What leaves a level that
// still ends is only warned of: a section without passengers that has no collector tag or trigger,
// and a section's bags of another hall colour (bags are pooled across sections, so they serve that
// colour's queues). Each problem and each warning is one line:
//   "<file>: <object path>: <field>: <reason>"
// where the file is the template's asset name, the path runs from the template's root ("" for the
// root itself) and the field is the registered field at fault ("-" when it is the object's tag or
// children). Main thread only.

#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Vector4.h"
#include "engine/scene/Ref.h"

namespace engine {
class AssetStore;
class Scene;
}
class LevelObject;
class Passenger;

struct LevelCheckResult {
  bool ok = false;                    ///< no problem: the level can be played (warnings or not)
  std::vector<std::string> problems;  ///< one line each, in the order found
  std::vector<std::string> warnings;  ///< faults that let the level play; one line each, in order

  // Every problem on its own line; empty when ok.
  std::string message() const;
};

// Checks the level template `level` (a LevelObject on a template root) against the passenger
// templates it will draw from and, when given, the carrier's floor rectangle (`Player::limits`:
// least x, greatest x, least z, greatest z). `file` names the template in the lines (its asset name).
LevelCheckResult CheckLevel(const LevelObject* level, std::string_view file,
                            const std::vector<engine::Ref<Passenger>>& passengerPrefabs,
                            const engine::Vector4* carrierLimits = nullptr);

// CheckLevel against what `scene` holds: the hub's passenger templates and the carrier's limits.
LevelCheckResult CheckLevelIn(engine::Scene& scene, const LevelObject* level, std::string_view file);

// The start-up check every way of playing runs once the game's scene has loaded, before its first
// frame: the scene holds a GameManager and a LevelManager listing at least one level, and every
// listed level passes CheckLevelIn (each checked now, not when the player first reaches it).
// `scene` names the scene's file in the lines. Answers every problem found.
LevelCheckResult CheckGameScene(engine::Scene& scene, std::string_view sceneFile);

// Loads the template `assetName` through `store` (nullptr: the current engine's asset store) and
// checks it; a template that does not load (its errors, with file, object path and field, are in
// the log) or has no LevelObject at its root fails.
LevelCheckResult CheckLevelAsset(std::string_view assetName,
                                 const std::vector<engine::Ref<Passenger>>& passengerPrefabs,
                                 engine::AssetStore* store = nullptr);

// The asset name of the template `level` was loaded from, or "(unnamed level)".
std::string LevelFileName(const LevelObject& level);
