/*
 * Chooses the level for a scene load from the stored number, starts it, and records progress in
 * two settings. Awake builds the play order and starts the routine, which checks and instantiates
 * the order's front entry. Winning only marks the current number; the number itself moves in
 * NextLevel or, failing that, in CarryWinForward at the next load. NextLevel and ReplayLevel
 * change settings and reload the scene, leaving the choice of level to the next Awake.
 */
#include "game/flow/LevelManager.h"

#include <limits>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/data/Instantiate.h"
#include "engine/data/TypeRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/tween/Tweens.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelCheck.h"
#include "game/flow/LevelNumber.h"
#include "game/flow/LevelObject.h"
#include "game/screens/UIManager.h"
#include "toolkit/core/ListExtensions.h"

using namespace engine;

namespace {
// The level check of the level about to be created: a refusal is logged as an error, each warning
// as a line of its own. Outside the level routine, so that the routine's frame stays small.
bool Playable(const LevelObject& level) {
  const LevelCheckResult check = CheckLevelIn(Engine::Current().scene(), &level, LevelFileName(level));
  if (!check.ok) {
    Log::Error("LevelManager: refused to start the level " + LevelFileName(level) + ":\n" + check.message());
    return false;
  }
  for (const std::string& warning : check.warnings) Log::Warning("LevelManager: " + warning);
  return true;
}
}  // namespace

int LevelManager::StoredLevel() { return StoredLevelNumber(); }

long long LevelManager::ShownLevel() { return ShownLevelNumber(); }

void LevelManager::RecordWin() {
  Settings::Stored().SetInt(PrefsLevelWonKey, StoredLevel());
}

void LevelManager::PrepareWinRecord() {
  Settings& stored = Settings::Stored();
  // An existing value stays, as it may be a win not yet carried forward.
  if (!stored.HasKey(PrefsLevelWonKey)) stored.SetInt(PrefsLevelWonKey, -1);
}

void LevelManager::CarryWinForward() {
  Settings& stored = Settings::Stored();
  const int level = StoredLevel();
  const int won = stored.GetInt(PrefsLevelWonKey, -1);
  // With both settings at 4 the level becomes 5; the next load compares 4 with 5 and does not move
  // again. At the largest int, adding one would overflow.
  if (won < 0 || won != level || level == std::numeric_limits<int>::max()) return;
  stored.SetInt(PrefsLevelKey, level + 1);
}

void LevelManager::Awake() {
  // Must come before CreateLevelList, which cuts the list by the stored number.
  CarryWinForward();
  CreateLevelList();
  currentLevel = nullptr;
  StartRoutine("LevelChangeRoutine");
}

void LevelManager::NextLevel() {
  const int level = StoredLevel();
  // The won number is left behind on purpose of the comparison in CarryWinForward: it no longer
  // equals the level, so the reload does not add a second step.
  Settings::Stored().SetInt(PrefsLevelKey, level < std::numeric_limits<int>::max() ? level + 1 : level);
  LoadScene(0);
}

void LevelManager::ReplayLevel() {
  // A replay of a level just won plays it again: the win is not carried to the next level.
  Settings& stored = Settings::Stored();
  if (stored.HasKey(PrefsLevelWonKey) && stored.GetInt(PrefsLevelWonKey, -1) == StoredLevel())
    stored.SetInt(PrefsLevelWonKey, -1);
  LoadScene(0);
}

void LevelManager::CreateLevelList() {
  shuffledLevels = levels;
  const int level = StoredLevel();
  // With 10 levels, number 9 still plays the last one and 10 shuffles them all. An empty list
  // comes this way too, as 0 >= 0.
  if (level >= static_cast<int>(shuffledLevels.size())) {
    EngineExtensions::Shuffle(shuffledLevels);
    return;
  }
  // Number 3 drops the first three entries, so levels[3] stands in front. A negative number drops
  // none and plays the first level.
  if (level > 0) shuffledLevels.erase(shuffledLevels.begin(), shuffledLevels.begin() + level);
}

Routine LevelManager::LevelChangeRoutine() {
  // Emptiness is tested first because front() on an empty vector is undefined.
  if (shuffledLevels.empty() || !shuffledLevels.front()) {
    Log::Error(shuffledLevels.empty() ? "LevelManager: no level template to play (levels is empty)"
                                      : "LevelManager: the level template to play is missing");
    co_return;
  }
  const LevelObject& level = *shuffledLevels.front();
  // Leaves before the fade, with currentLevel still null.
  if (!Playable(level)) co_return;
  currentLevel = &Instantiate(level, Vector3::zero(), Quaternion::identity());
  co_await UIManager::Instance().Fade(FadeType::Out, 0.5f, Ease::InOutSine);
}

void LevelManager::Register(TypeRegistry& types) {
  types.Type<LevelManager>("LevelManager")
      .Field("levels", &LevelManager::levels)
      .Field("currentLevel", &LevelManager::currentLevel)
      .Operation("NextLevel", &LevelManager::NextLevel)
      .Operation("ReplayLevel", &LevelManager::ReplayLevel)
      .Routine("LevelChangeRoutine", &LevelManager::LevelChangeRoutine);
}
