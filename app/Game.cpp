#include "app/Game.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "app/AssetsFolder.h"
#include "app/Autoplay.h"
#include "app/Windowed.h"
#include "engine/core/Letterbox.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/data/AssetStore.h"
#include "engine/data/SceneFile.h"
#include "engine/scene/Engine.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/EventTrigger.h"
#include "play/Autopilot.h"
#include "play/HeadlessPlay.h"
#include "play/Recording.h"
#include "play/StateHash.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelCheck.h"
#include "game/flow/LevelManager.h"
#include "gamedebug/GameScene.h"
#include "gamedebug/LevelWatcher.h"
#include "toolkit/ui/InputPanel.h"

namespace beltway {

namespace {

using namespace engine;

constexpr const char* kGameScene = "scenes/Game";
constexpr unsigned kDefaultSeed = 20261222u;

int Refuse(const std::string& why) {
  std::fprintf(stderr, "beltway: %s\n", why.c_str());
  return 1;
}

// Why the loaded scene cannot be played, or empty: the start-up check every way of playing runs.
std::string WhatIsWrong(Engine& engine, const std::filesystem::path& assets) {
  const LevelCheckResult check = CheckGameScene(engine.scene(), std::string(kGameScene) + ".json");
  if (check.ok) return {};
  return "cannot play a level: " + check.problems.front() + " (assets folder " + assets.string() + ")";
}

// A level file that LevelManager's `levels` does not name is never played; one warning line each,
// so that a designer who added a file but not its entry in the scene hears of it.
void WarnUnlistedLevels(const std::filesystem::path& assets, const LevelManager& manager) {
  std::vector<std::string> listed;
  for (const Ref<LevelObject>& level : manager.levels)
    if (level) listed.push_back(LevelFileName(*level));
  std::error_code ec;
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(assets / "levels", ec))
    if (entry.path().extension() == ".json") files.push_back("levels/" + entry.path().stem().string());
  std::sort(files.begin(), files.end());
  for (const std::string& file : files)
    if (std::find(listed.begin(), listed.end(), file) == listed.end())
      Log::Warning("beltway: " + file + ".json is not in LevelManager's levels in " + kGameScene +
                   ".json, so it is never played");
}

// Where the level stands, in the words of the screen the player sees.
std::string Phase(Engine& engine) {
  GameManager* hub = engine.scene().FindObjectOfType<GameManager>();
  if (!hub) return "no game in the scene";
  EngineExtensions::InputPanel* surface = engine.scene().FindObjectOfType<EngineExtensions::InputPanel>();
  if (surface && surface->GetComponent<EventTrigger>()) return "waiting for the first tap on the tap-to-play panel";
  std::string counts = std::to_string(hub->passengers.size()) + " passengers waiting, " +
                       std::to_string(hub->activeElements.size()) + " bags free in the hall, " +
                       std::to_string(hub->elements.size()) + " to come";
  if (!hub->levelEnded()) return "playing: " + counts;
  return (hub->passengers.empty() ? "level won: " : "level lost: ") + counts;
}

}  // namespace

int RunGame(const Options& options) {
  const AssetsLookup lookup = FindAssetsFolder(options.assetsFolder);
  if (lookup.folder.empty()) {
    if (!options.assetsFolder.empty())
      return Refuse("the assets folder " + options.assetsFolder.string() + " does not exist or is not a folder" +
                    " (give one with --assets-dir)");
    std::string searched;
    for (const std::filesystem::path& place : lookup.searched) searched += (searched.empty() ? "" : ", ") + place.string();
    return Refuse("no assets folder found (looked in " + searched + "; give one with --assets-dir)");
  }
  const std::filesystem::path& assets = lookup.folder;

  EngineOptions engineOptions;
  engineOptions.dataFolder = options.dataFolder;
  engineOptions.randomSeed = options.seedGiven ? options.seed : kDefaultSeed;
  // A headless screen shows the letterboxed picture, inside its safe area, as a window does.
  const PixelRect picture =
      FitLetterbox(options.screenWidth, options.screenHeight, {options.safeAreaTop, options.safeAreaBottom, 0, 0},
                   static_cast<float>(options.aspectWidth) / static_cast<float>(options.aspectHeight));
  Screen::SetSize(picture.width, picture.height);
#ifdef __EMSCRIPTEN__
  // The page's animation frames run the game after this call has gone (RunWindowed hands the
  // loop to the browser), so the engine lives as long as the page.
  Engine& engine = *new Engine(engineOptions);
#else
  Engine engine(engineOptions);
#endif
  engine.AddSubsystem<AssetStore>(assets);
  engine.AddSubsystem<EventSystem>();  // taps and drags reach the input surface and the joystick

  if (options.watch) engine.AddSubsystem<LevelWatcher>();

  // --level N (the page's ?level=N) picks the level to play; progress then goes on from there.
  if (options.levelGiven) {
    Settings::Stored().SetInt(std::string(LevelManager::PrefsLevelKey), options.level - 1);
    Settings::Stored().DeleteKey(LevelManager::PrefsLevelWonKey);  // an earlier win moves nothing on
  }
  engine.LoadSceneNow(RegisterGameScene(engine, kGameScene, !options.noDebug));
  if (const std::string wrong = WhatIsWrong(engine, assets); !wrong.empty()) return Refuse(wrong);
  WarnUnlistedLevels(assets, *engine.scene().FindObjectOfType<LevelManager>());

  const long long level = LevelManager::ShownLevel();
  std::printf("Beltway, level %lld (assets folder %s, data folder %s)\n", level, assets.string().c_str(),
              engine.dataFolder().string().c_str());
  std::vector<SkillPreset> skill;
  if (options.autoplay) {
    Autopilot& autopilot = engine.AddSubsystem<Autopilot>();
    autopilot.retryOnLoss = true;  // watched on screen
    if (!options.skill.empty()) {
      if (const int code = SkillPresetsOf(options, assets, skill); code != 0) return code;
      autopilot.SetSkill(skill.front(), engineOptions.randomSeed);
    }
    if (options.levelsGiven) autopilot.levelsToWin = options.levels;  // then the window closes
  }
  Recorder* recorder = nullptr;
  if (!options.recordFile.empty()) {
    // A played session may reach any level from here on: the recording names them all.
    LevelManager& levelList = *engine.scene().FindObjectOfType<LevelManager>();
    if (level > std::numeric_limits<int>::max())
      return Refuse("cannot record from level " + std::to_string(level) +
                    ": a recording names levels up to " + std::to_string(std::numeric_limits<int>::max()));
    const int first = static_cast<int>(level);
    const int remaining = std::max(1, static_cast<int>(levelList.levels.size()) - first + 1);
    RecordingHeader header;
    std::string why;
    if (!DescribeRun(levelList, assets, engineOptions.randomSeed, first, remaining, header, why))
      return Refuse(why);
    if (!skill.empty()) header.skill = skill.front();
    recorder = &engine.AddSubsystem<Recorder>(options.recordFile, header);
  }
  auto finish = [&](int rc) {
    if (recorder) recorder->Finish(HashGameState());
    return rc;
  };
  if (!options.headless) {
    const int rc = RunWindowed(engine, options);
    if (rc != kNoDisplay) return finish(rc);
    if (options.edit) return Refuse("--edit needs a window, and none could be opened");
  }
  while (Time::time() < options.seconds) engine.Step(options.frameTime);
  std::printf("after %llu frames and %.2f s of game time: %s\n", static_cast<unsigned long long>(Time::frameCount()),
              Time::time(), Phase(engine).c_str());
  return finish(0);
}

}  // namespace beltway
