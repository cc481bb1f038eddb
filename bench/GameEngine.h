#pragma once
// A headless engine on the game's assets for the game's benchmarks: its own data folder under the
// temporary folder (removed again with it), a fixed seed, no settings written back, a phone-sized
// screen, the asset store and the event system, the stored level set, and the game scene registered
// as headless play registers it (without the debug tools). The game's types must be registered
// first (RegisterGameTypes). Main thread only.

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include <unistd.h>

#include "engine/core/Screen.h"
#include "engine/core/Settings.h"
#include "engine/data/AssetStore.h"
#include "engine/data/SceneFile.h"
#include "engine/scene/Engine.h"
#include "engine/ui/EventSystem.h"
#include "game/flow/LevelManager.h"

namespace benchsupport {

struct GameEngine {
  std::filesystem::path data;
  std::unique_ptr<engine::Engine> engine;
  int scene = -1;  ///< the build index of scenes/Game

  // `name` tells apart the data folders of benchmarks that run at once; `level` is zero-based.
  GameEngine(const std::string& name, int level) {
    data = std::filesystem::temp_directory_path() / ("beltway-" + name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(data);
    engine::EngineOptions options;
    options.dataFolder = data;
    options.randomSeed = 7u;
    options.persistSettings = false;
    engine::Screen::SetSize(1080, 1920);
    engine = std::make_unique<engine::Engine>(options);
    engine->AddSubsystem<engine::AssetStore>(BELTWAY_ASSETS_DIR);
    engine->AddSubsystem<engine::EventSystem>();
    engine::Settings::Stored().SetInt(std::string(LevelManager::PrefsLevelKey), level);
    scene = engine::RegisterSceneAsset(*engine, "scenes/Game");
  }
  ~GameEngine() {
    engine.reset();
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
  }
  GameEngine(const GameEngine&) = delete;
  GameEngine& operator=(const GameEngine&) = delete;
};

}  // namespace benchsupport
