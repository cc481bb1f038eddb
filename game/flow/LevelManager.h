#pragma once
// LevelManager: which level a scene load plays, its creation behind the fade, and the way on.
//
// Progress is the stored integer setting "Level" (PrefsLevelKey): zero-based, 0 when absent or
// when it holds something other than an integer; NextLevel writes it (one more each time, never
// beyond the largest int). While it is below the number of `levels` the level played is
// levels[Level]; from then on each load plays the first entry of a fresh shuffle of all levels.
// A win is kept at once under "LevelWon" (PrefsLevelWonKey): the stored number of the level won,
// -1 (any negative) while none has been. A load that finds "LevelWon" equal to "Level" (the
// player left on the win panel without pressing Next) first moves "Level" on by one, as Next
// would have. ReplayLevel forgets a win of the level it replays; whoever sets "Level" from outside
// (a command-line level) deletes "LevelWon" with it.
//
// On creation (scene load) the chosen template is checked (LevelCheck.h) and instantiated at the
// origin before the scene's first frame, then the view is revealed by a 0.5 s in-out-sine fade
// out. An empty `levels`, or a template that fails the check, is refused with an error in the log
// naming the file: no level is created and the view stays covered.

#include <string_view>
#include <vector>

#include "engine/scene/Ref.h"
#include "engine/scene/Routine.h"
#include "game/flow/LevelNumber.h"
#include "toolkit/core/SceneSingleton.h"

namespace engine {
class TypeRegistry;
}
class LevelObject;

class LevelManager : public EngineExtensions::SceneSingleton<LevelManager> {
 public:
  static constexpr std::string_view PrefsLevelKey = kLevelNumberKey;
  static constexpr std::string_view PrefsLevelWonKey = "LevelWon";

  std::vector<engine::Ref<LevelObject>> levels;  ///< authored: every level template, in play order
 private:
  std::vector<engine::Ref<LevelObject>> shuffledLevels;  ///< this load's order; the first is played
 public:
  engine::Ref<LevelObject> currentLevel;  ///< the level instance's root component, or none

  // StoredLevelNumber and ShownLevelNumber (LevelNumber.h), for the level's own callers.
  static int StoredLevel();
  static long long ShownLevel();
  // Stores the stored level number under "LevelWon": the level being played has been won.
  static void RecordWin();
  // Makes "LevelWon" exist (-1 when absent), so that the win's write takes no heap in play.
  static void PrepareWinRecord();

  void Awake() override;

  // Stores the level number plus one (kept at the largest int) and reloads the game's scene.
  void NextLevel();
  // Reloads the game's scene; the level number stays (and a win of it is forgotten).
  void ReplayLevel();

  const std::vector<engine::Ref<LevelObject>>& playOrder() const { return shuffledLevels; }

  // Fields levels, currentLevel; operations NextLevel, ReplayLevel; routine LevelChangeRoutine.
  static void Register(engine::TypeRegistry& types);

 private:
  // "Level" one on when the level it names was won and Next was never pressed.
  static void CarryWinForward();
  void CreateLevelList();
  engine::Routine LevelChangeRoutine();
};
