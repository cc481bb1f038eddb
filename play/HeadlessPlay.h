#pragma once
// Headless play of Beltway's levels: the real scene "scenes/Game" on a fresh engine, driven by the
// autopilot (or by a recording), with one result per level played.
//
// The run: the stored level number is set to `firstLevel` - 1 before the scene first loads; from
// then on the levels move on as a player's would, through the win panel's NextLevel control (the
// autopilot presses it). A level begins when its scene has loaded and ends on its win or lose
// panel, or at `timeoutSeconds` of game time (counted as lost). The run stops after the last
// level, at the first level lost, or, for a replay, when the recorded frames run out.
//
// Figures per level, read from the game by this harness (not by the autopilot):
//   delivered    passengers served (each took one bag)
//   lost         bags released and neither free in the hall, carried, nor delivered
//   closestCall  the fewest bags left free in the hall just after a bag was lost (0 is the loss
//                that ends a level); -1 when no bag was lost
//   largestStack the most bags carried at once
//   tightestCatch the fewest seconds of belt a bag had left when the carrier caught it (its
//                distance to the belt's end over the belt's speed); -1 when none was caught
// The game must be registered (RegisterGameTypes) before a run. The caller's engine, if any,
// is set aside for the run and current again afterwards.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "play/SkillModel.h"

struct Recording;
namespace engine {
class Engine;
}

struct PlayOptions {
  std::filesystem::path assetsFolder;  ///< holds scenes/Game.json
  // Empty: a fresh temporary folder, removed after the run. Else the run starts from this folder's
  // files (the stored settings) but plays in a temporary copy of them, so a run never changes the
  // player's stored progress; unless `playInDataFolder`.
  std::filesystem::path dataFolder;
  bool playInDataFolder = false;
  uint32_t seed = 1;
  int firstLevel = 1;  ///< as the player sees it: 1 = first
  int levelCount = 1;
  float frameTime = 1.f / 60.f;
  double timeoutSeconds = 600.0;  ///< game seconds per level
  bool autoplay = true;           ///< false: nobody touches the screen (unless replaying)
  bool standStill = false;        ///< with autoplay: the autopilot taps to play, then never steers
  // The autopilot plays as this preset (its model seeded from `seed`); nothing: the flawless player.
  std::optional<SkillPreset> skill;
  int screenWidth = 1080, screenHeight = 1920;
  std::filesystem::path recordTo;     ///< not empty: write a recording there
  const Recording* replay = nullptr;  ///< not null: play these frames back instead of the autopilot
  // Called with every physics step's state hash (1 = the first step of the run).
  std::function<void(uint64_t step, uint64_t hash)> onStep;
  // Called once per level, at its load: after the frame whose end loaded the scene (the run's
  // first scene: after the first frame), so the level's objects exist. `level` is as the player
  // sees it.
  std::function<void(long long level)> onLevelLoaded;
  // Called once the run's engine and its subsystems exist, before the scene first loads (a
  // benchmark installs its frame profile and its own subsystems here).
  std::function<void(engine::Engine& engine)> prepare;
  // Called after every frame, before the harness reads the game.
  std::function<void()> onFrame;
};

struct LevelResult {
  long long level = 0;  ///< as the player sees it (LevelManager::ShownLevel)
  bool won = false;
  bool timedOut = false;
  double gameTime = 0.0;  ///< seconds from the level's load to its end
  int delivered = 0;
  int lost = 0;
  uint64_t frames = 0;
  int closestCall = -1;
  int largestStack = 0;
  double tightestCatch = -1.0;
};

struct PlayResult {
  std::vector<LevelResult> levels;
  uint64_t frames = 0;
  uint64_t finalHash = 0;  ///< HashGameState after the last frame
  std::string error;       ///< not empty: the run could not be played (and levels may be empty)

  bool allWon() const;
};

PlayResult PlayHeadless(const PlayOptions& options);

// The level templates the scene lists, as asset names in authored order; empty with `error` set
// when the scene cannot be read. Opens its own engine.
std::vector<std::string> AuthoredLevels(const std::filesystem::path& assetsFolder, std::string& error);

// The header of a recording of a run on the loaded scene's levels (`levels`, the scene's
// LevelManager) from `firstLevel` over `count` levels: seed, levels and the hashes of the level
// files it may play (the recorder adds the screen size). False with `error` set when a level file cannot be read.
class LevelManager;
struct RecordingHeader;
bool DescribeRun(LevelManager& levels, const std::filesystem::path& assetsFolder, uint32_t seed, int firstLevel,
                 int count, RecordingHeader& out, std::string& error);

// "1 won 74.32 s delivered 6 lost 0 frames 4459": the line the executable prints per level.
std::string FormatLevelLine(const LevelResult& result);
