// Cost of one ease evaluation, averaged over every curve of each set.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/tween/Ease.h"
#include "toolkit/core/Easing.h"

namespace {

using EngineExtensions::Easing;

// Progress values spread over 0..1 so every branch of every curve is taken.
std::vector<float> Progress() {
  std::vector<float> p(64);
  // Dividing by 63, not 64, makes the last sample exactly 1, so both end points are evaluated:
  // index 0 gives 0, index 63 gives 1.
  for (size_t i = 0; i < p.size(); ++i) p[i] = static_cast<float>(i) / static_cast<float>(p.size() - 1);
  return p;
}

void BM_EasingInterpolateAllCurves(benchmark::State& state) {
  const std::vector<float> progress = Progress();
  // Written by hand, so it must follow EaseType when curves are added or removed; the loop casts 0
  // to 30 to that type.
  constexpr int kCurves = 31;
  for (auto _ : state) {
    for (int type = 0; type < kCurves; ++type) {
      for (float p : progress)
        benchmark::DoNotOptimize(Easing::Interpolate(p, static_cast<Easing::EaseType>(type)));
    }
  }
  // One iteration makes 31 * 64 = 1984 evaluations, so the reported item rate is per single call.
  state.SetItemsProcessed(state.iterations() * kCurves * static_cast<int64_t>(progress.size()));
}
BENCHMARK(BM_EasingInterpolateAllCurves);

void BM_EngineEaseEvaluateAllCurves(benchmark::State& state) {
  const std::vector<float> progress = Progress();
  for (auto _ : state) {
    for (int ease = 0; ease < engine::kEaseCount; ++ease) {
      // DoNotOptimize keeps the otherwise unused result, so the compiler cannot drop the call.
      for (float t : progress) benchmark::DoNotOptimize(engine::Evaluate(static_cast<engine::Ease>(ease), t));
    }
  }
  state.SetItemsProcessed(state.iterations() * engine::kEaseCount * static_cast<int64_t>(progress.size()));
}
BENCHMARK(BM_EngineEaseEvaluateAllCurves);

}  // namespace

BENCHMARK_MAIN();
