// Frame-loop costs: resuming waiting routines against calling virtual Update hooks, a frame of
// components with an empty Update, and heap allocations per frame in steady state.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "AllocationCounter.h"
#include "engine/core/Log.h"
#include "engine/scene/Engine.h"

using namespace engine;

namespace {

constexpr int kCount = 10000;

class Ticker : public Component {
 public:
  int ticks = 0;
  Routine Tick() {
    for (;;) {
      ++ticks;
      co_await NextFrame{};
    }
  }
};

class Updater : public Component {
 public:
  int ticks = 0;
  void Update() override { benchmark::DoNotOptimize(++ticks); }
};

class EmptyUpdate : public Component {
 public:
  void Update() override {}
};

EngineOptions HeadlessOptions() {
  EngineOptions o;
  o.persistSettings = false;
  o.dataFolder = std::filesystem::temp_directory_path() / "beltway-bench";
  return o;
}

// One frame in which 10,000 routines, each waiting for the next frame, resume.
void BM_Resume10kRoutines(benchmark::State& state) {
  Log::SetEchoToStderr(false);
  Engine engine(HeadlessOptions());
  for (int i = 0; i < kCount; ++i) {
    auto& owner = SceneObject::Create("Owner").AddComponent<Ticker>();
    owner.StartRoutine(owner.Tick());
  }
  engine.Step(1.f / 60.f);
  for (auto _ : state) engine.Step(1.f / 60.f);
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_Resume10kRoutines);

// One frame in which the engine calls 10,000 virtual Update hooks.
void BM_Call10kUpdateHooks(benchmark::State& state) {
  Log::SetEchoToStderr(false);
  Engine engine(HeadlessOptions());
  for (int i = 0; i < kCount; ++i) SceneObject::Create("U").AddComponent<Updater>();
  engine.Step(1.f / 60.f);
  for (auto _ : state) engine.Step(1.f / 60.f);
  state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_Call10kUpdateHooks);

// One whole frame with 1,000 components that have an empty Update.
void BM_Frame1000EmptyUpdates(benchmark::State& state) {
  Log::SetEchoToStderr(false);
  Engine engine(HeadlessOptions());
  for (int i = 0; i < 1000; ++i) SceneObject::Create("E").AddComponent<EmptyUpdate>();
  engine.Step(1.f / 60.f);
  for (auto _ : state) engine.Step(1.f / 60.f);
}
BENCHMARK(BM_Frame1000EmptyUpdates)->Unit(benchmark::kMicrosecond);

// The same frame with a frame profile installed (what `beltway --bench` measures with): the cost
// of timing every phase. Without one (above) each timer point is a null test.
void BM_Frame1000EmptyUpdatesProfiled(benchmark::State& state) {
  Log::SetEchoToStderr(false);
  Engine engine(HeadlessOptions());
  FrameProfile profile;
  profile.allocationCounter = &benchsupport::Allocations;
  engine.SetFrameProfile(&profile);
  for (int i = 0; i < 1000; ++i) SceneObject::Create("E").AddComponent<EmptyUpdate>();
  engine.Step(1.f / 60.f);
  for (auto _ : state) engine.Step(1.f / 60.f);
}
BENCHMARK(BM_Frame1000EmptyUpdatesProfiled)->Unit(benchmark::kMicrosecond);

// Heap allocations per frame with 1,000 routines waiting and resuming (frames, seconds and
// physics steps) and routines started and finishing every frame.
class Churn : public Component {
 public:
  Routine Frames() {
    for (;;) co_await NextFrame{};
  }
  Routine Seconds() {
    for (;;) co_await WaitForSeconds{0.05f};
  }
  Routine Steps() {
    for (;;) co_await WaitForFixedUpdate{};
  }
  Routine Short() { co_await NextFrame{}; }
  void Update() override { StartRoutine("short", Short()); }
};

void BM_SteadyStateAllocationsPerFrame(benchmark::State& state) {
  Log::SetEchoToStderr(false);
  Engine engine(HeadlessOptions());
  for (int i = 0; i < 333; ++i) {
    auto& c = SceneObject::Create("C").AddComponent<Churn>();
    c.StartRoutine(c.Frames());
    c.StartRoutine(c.Seconds());
    c.StartRoutine(c.Steps());
  }
  for (int i = 0; i < 120; ++i) engine.Step(1.f / 60.f);  // warm-up: pools and queues reach size
  uint64_t before = benchsupport::Allocations();
  uint64_t frames = 0;
  for (auto _ : state) {
    engine.Step(1.f / 60.f);
    ++frames;
  }
  state.counters["allocs_per_frame"] =
      static_cast<double>(benchsupport::Allocations() - before) / static_cast<double>(frames);
}
BENCHMARK(BM_SteadyStateAllocationsPerFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
