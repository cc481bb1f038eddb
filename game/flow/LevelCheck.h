#pragma once
// The level check: whether a level template can be played to an end.
//
// A level that has no section, or no section with passengers, can never be won or lost; a section
// whose bags or collector do not match its colour can never be served; a level whose sections
// need passengers with no passenger template would pick from nothing. The check finds each of
// these before the level is created. Each problem is one line:
//   "<file>: <object path>: <field>: <reason>"
// where the file is the template's asset name, the path runs from the template's root ("" for the
// root itself) and the field is the registered field at fault ("-" when it is the object's tag or
// children). Main thread only.

#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Ref.h"

namespace engine {
class AssetStore;
}
class LevelObject;
class Passenger;

struct LevelCheckResult {
  bool ok = false;
  std::vector<std::string> problems;  ///< one line each, in the order found

  // Every problem on its own line; empty when ok.
  std::string message() const;
};

// Checks the level template `level` (a LevelObject on a template root) against the passenger
// templates it will draw from. `file` names the template in the lines (its asset name).
LevelCheckResult CheckLevel(const LevelObject* level, std::string_view file,
                            const std::vector<engine::Ref<Passenger>>& passengerPrefabs);

// Loads the template `assetName` through `store` (nullptr: the current engine's asset store) and
// checks it; a template that does not load (its errors, with file, object path and field, are in
// the log) or has no LevelObject at its root fails.
LevelCheckResult CheckLevelAsset(std::string_view assetName,
                                 const std::vector<engine::Ref<Passenger>>& passengerPrefabs,
                                 engine::AssetStore* store = nullptr);

// The asset name of the template `level` was loaded from, or "(unnamed level)".
std::string LevelFileName(const LevelObject& level);
