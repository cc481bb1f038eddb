// One simulated frame of Beltway in mid-game, headless: the real scene (scenes/Game) on a level
// with four colours, the belt running with bags on it, and the carrier steered by a scripted thumb
// on the joystick, carrying a stack and handing bags over.
//
//   MidGameFrame   engine.Step(1/60) of that level; each run first plays the level from the tap
//                  until the carrier holds `kStack` bags and a bag lies on the belt (untimed), then
//                  times kFrames frames of play one by one.
// Counters: median_us (median frame of the run), allocs_per_frame (heap allocations per frame
// in the timed frames), frames_that_allocated (of kFrames; the allocations come with events such
// as a bag's release joining the physics world, not with frames of plain play), stack (bags
// carried at the end), free_bags (bags free in the hall at the end).
// Target: median <= 167 us on one core (taskset -c 2), 0 allocations per frame.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include <unistd.h>

#include "AllocationCounter.h"
#include "GameDriver.h"
#include "GameEngine.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/Settings.h"
#include "engine/data/AssetStore.h"
#include "engine/data/SceneFile.h"
#include "engine/scene/Engine.h"
#include "engine/ui/EventSystem.h"
#include "game/GameTypes.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelManager.h"

namespace {

using namespace engine;

constexpr float kFrame = 1.f / 60.f;
constexpr int kLevel = 8;  // zero-based: Level09, four colours, four passengers a section
constexpr size_t kStack = 6;
constexpr int kFrames = 300;
constexpr int kMaxWarmUpFrames = 60 * 40;

struct Game {
  benchsupport::GameEngine host{"game-bench", kLevel};
  Engine* engine = host.engine.get();
  std::unique_ptr<benchsupport::GameDriver> driver;
  bool ready = false;

  Game() {
    engine->LoadSceneNow(host.scene);
    GameManager* hub = FindObjectOfType<GameManager>();
    if (!hub) return;
    driver = std::make_unique<benchsupport::GameDriver>(*engine);
    driver->carryTarget = kStack + 2;
    for (int i = 0; i < 40; ++i) engine->Step(kFrame);  // the fade-out
    driver->Tap();
    engine->Step(kFrame);
    // Play until the carrier holds a stack while bags ride the belt.
    for (int i = 0; i < kMaxWarmUpFrames && !ready; ++i) {
      driver->Steer();
      engine->Step(kFrame);
      ready = hub->human && hub->human->elements.size() >= kStack && !hub->activeElements.empty();
    }
  }
  ~Game() { driver.reset(); }  // before the engine goes
};

void MidGameFrame(benchmark::State& state) {
  Log::SetEchoToStderr(false);
  RegisterGameTypes();
  Game game;
  if (!game.ready) {
    state.SkipWithError("the level did not reach mid-game (no stack or no bags on the belt)");
    return;
  }
  std::vector<double> frames;
  frames.reserve(kFrames);
  uint64_t allocations = 0;
  int framesThatAllocated = 0;
  for (auto _ : state) {
    game.driver->Steer();
    const uint64_t before = benchsupport::Allocations();
    const auto start = std::chrono::steady_clock::now();
    game.engine->Step(kFrame);
    const auto end = std::chrono::steady_clock::now();
    const uint64_t made = benchsupport::Allocations() - before;
    allocations += made;
    framesThatAllocated += made > 0 ? 1 : 0;
    const double seconds = std::chrono::duration<double>(end - start).count();
    frames.push_back(seconds * 1e6);
    state.SetIterationTime(seconds);
  }
  std::sort(frames.begin(), frames.end());
  GameManager* hub = FindObjectOfType<GameManager>();
  state.counters["median_us"] = frames.empty() ? 0.0 : frames[frames.size() / 2];
  state.counters["allocs_per_frame"] =
      frames.empty() ? 0.0 : static_cast<double>(allocations) / static_cast<double>(frames.size());
  state.counters["frames_that_allocated"] = framesThatAllocated;
  state.counters["stack"] = hub && hub->human ? static_cast<double>(hub->human->elements.size()) : 0.0;
  state.counters["free_bags"] = hub ? static_cast<double>(hub->activeElements.size()) : 0.0;
}

}  // namespace

BENCHMARK(MidGameFrame)->UseManualTime()->Iterations(kFrames)->Repetitions(5)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
