// The autopilot playing every authored level headless, seed 1, at the default 1/60 s frame time:
// game seconds played per second of wall time ("game_per_wall"; the target is 100 or more on one
// core). Run it pinned, release build:
//   taskset -c 3 build/release/bench/autopilot_bench

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "engine/core/Log.h"
#include "game/GameTypes.h"
#include "play/HeadlessPlay.h"

namespace {

void BM_AutopilotPlaysEveryLevel(benchmark::State& state) {
  RegisterGameTypes();
  engine::LogCapture quiet;  // the game's "LevelWin!" lines
  std::string error;
  const int levels = static_cast<int>(AuthoredLevels(BELTWAY_ASSETS_DIR, error).size());
  double gameSeconds = 0.0;
  for (auto _ : state) {
    PlayOptions options;
    options.assetsFolder = BELTWAY_ASSETS_DIR;
    options.seed = 1;
    options.levelCount = levels;
    const PlayResult result = PlayHeadless(options);
    if (!result.allWon() || static_cast<int>(result.levels.size()) != levels) {
      state.SkipWithError("the autopilot did not win every level");
      return;
    }
    for (const LevelResult& level : result.levels) gameSeconds += level.gameTime;
  }
  state.counters["levels"] = levels;
  state.counters["game_per_wall"] = benchmark::Counter(gameSeconds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_AutopilotPlaysEveryLevel)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
