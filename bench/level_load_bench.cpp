// A level load as the game does it, headless: LoadSceneNow of the game scene (scenes/Game) as the
// headless play registers it (without the debug tools), whose LevelManager instantiates the stored
// level's template during the load (sections, their passengers, the level's bags), with every
// Awake and OnEnable run. The unloading of the scene
// before it is part of the load, as on NextLevel and ReplayLevel.
//
//   LevelLoadWarm/N  the reload every NextLevel costs: the asset store holds every file, document
//                    and template already (one untimed load first).
//   LevelLoadCold/N  the first load of a run: a fresh engine and asset store each time (made
//                    untimed), so files are read and parsed and templates and materials built.
// N is the zero-based stored level: 0 is Level01, 11 is Level12, the biggest (four sections of
// eight passengers). Counter: objects (scene objects after the load).
// Target: warm and cold <= 5 ms on one core (taskset -c 2).

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "GameEngine.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/Settings.h"
#include "engine/data/AssetStore.h"
#include "engine/data/SceneFile.h"
#include "engine/scene/Engine.h"
#include "engine/ui/EventSystem.h"
#include "game/GameTypes.h"
#include "game/flow/LevelManager.h"

namespace {

using namespace engine;

struct Game {
  benchsupport::GameEngine host;
  Engine* engine = host.engine.get();
  int scene = host.scene;

  explicit Game(int level) : host("load-bench-" + std::to_string(level), level) {}

  // Whether the last load built the level.
  bool Loaded() const {
    const LevelManager* levels = FindObjectOfType<LevelManager>();
    return levels && levels->currentLevel;
  }
};

void Setup() {
  static bool done = false;
  if (done) return;
  Log::SetEchoToStderr(false);
  RegisterGameTypes();
  done = true;
}

void LevelLoadWarm(benchmark::State& state) {
  Setup();
  Game game(static_cast<int>(state.range(0)));
  game.engine->LoadSceneNow(game.scene);
  if (!game.Loaded()) {
    state.SkipWithError("the level was not created");
    return;
  }
  for (auto _ : state) {
    game.engine->LoadSceneNow(game.scene);
    benchmark::DoNotOptimize(game.engine->scene().objectCount());
  }
  if (!game.Loaded()) state.SkipWithError("the level was not created");
  state.counters["objects"] = static_cast<double>(game.engine->scene().objectCount());
}
BENCHMARK(LevelLoadWarm)->Arg(0)->Arg(11)->Unit(benchmark::kMillisecond);

void LevelLoadCold(benchmark::State& state) {
  Setup();
  size_t objects = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto game = std::make_unique<Game>(static_cast<int>(state.range(0)));
    state.ResumeTiming();
    game->engine->LoadSceneNow(game->scene);
    benchmark::DoNotOptimize(game->engine->scene().objectCount());
    state.PauseTiming();
    if (!game->Loaded()) {
      state.SkipWithError("the level was not created");
      break;
    }
    objects = game->engine->scene().objectCount();
    game.reset();
    state.ResumeTiming();
  }
  state.counters["objects"] = static_cast<double>(objects);
}
BENCHMARK(LevelLoadCold)->Arg(0)->Arg(11)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
