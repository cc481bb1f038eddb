// Cost of the toolkit's geometry helpers and of one frame of a confetti-sized particle effect.
#include <benchmark/benchmark.h>

#include "engine/render/ParticleSystem.h"
#include "engine/scene/Engine.h"
#include "toolkit/core/MathUtils.h"
#include "toolkit/core/Ranges.h"

namespace {

using engine::Vector3;

void BM_GetCircularPositions(benchmark::State& state) {
  const int step = static_cast<int>(state.range(0));
  for (auto _ : state)
    benchmark::DoNotOptimize(
        EngineExtensions::MathUtils::GetCircularPositions(Vector3(1.f, 0.f, 2.f), 8, 1.5f, step));
  state.SetItemsProcessed(state.iterations() * 8 * step);  // points
}
BENCHMARK(BM_GetCircularPositions)->Arg(1)->Arg(4)->Arg(16);

void BM_Vector3RangeGet(benchmark::State& state) {
  engine::Engine engine;
  EngineExtensions::Vector3Range range;
  range.min = Vector3(-1.f, 0.f, -1.f);
  range.max = Vector3(1.f, 2.f, 1.f);
  for (auto _ : state) benchmark::DoNotOptimize(range.Get());
}
BENCHMARK(BM_Vector3RangeGet);

// A looping effect kept at `count` live particles, advanced by one 60 Hz frame per iteration.
void BM_ParticleSimulateFrame(benchmark::State& state) {
  engine::Engine engine;
  const int count = static_cast<int>(state.range(0));
  engine::SceneObject& o = engine::SceneObject::Create("Confetti");
  engine::ParticleSystem& ps = o.AddComponent<engine::ParticleSystem>();
  ps.maxParticles = count;
  ps.startLifetime = 2.f;
  ps.rateOverTime = static_cast<float>(count);  // refills what dies
  ps.gravityModifier = 1.f;
  ps.Emit(count);
  for (auto _ : state) {
    ps.Simulate(1.f / 60.f);
    benchmark::DoNotOptimize(ps.particles().data());
  }
  state.SetItemsProcessed(state.iterations() * count);  // particle updates
}
BENCHMARK(BM_ParticleSimulateFrame)->Arg(200)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
