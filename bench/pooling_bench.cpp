// Cost of one pooled hand-out and return against one copy and destruction of the same template.
// The template is a crate: a root and `parts` children (the argument; 3 is the usual case, four
// objects and seven components). Each object carries a registered component with a few fields (one
// a reference inside the template), and each child an Image as well.
//
// The *LivesAFrame pairs let the object live through a frame (with a physics step) between its
// hand-out and its return, as a game's does; only the hand-out and the return are timed, and
// heap_calls counts the allocations (malloc level, Bullet's included) they make per object. The bag
// is a root with a RigidBody and a BoxCollider (the game's bag) above a static floor. Objects go out
// in batches (1 or 8) before the frame and come back after it; figures are per object.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <chrono>

#include "AllocationCounter.h"
#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/EngineTypes.h"
#include "engine/data/TypeRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/data/Instantiate.h"
#include "engine/ui/Image.h"
#include "toolkit/pooling/PoolingManager.h"

namespace {

using engine::Quaternion;
using engine::SceneObject;
using engine::Vector3;

class Cargo : public engine::Component {
 public:
  int weight = 3;
  float value = 12.5f;
  std::string label = "crate";
  engine::Ref<SceneObject> lid;

  static void Register(engine::TypeRegistry& types) {
    types.Type<Cargo>("BenchCargo")
        .Field("weight", &Cargo::weight)
        .Field("value", &Cargo::value)
        .Field("label", &Cargo::label)
        .Field("lid", &Cargo::lid);
  }
};

// A headless engine with one crate template in its scene.
struct Fixture {
  explicit Fixture(int parts) {
    engine::Log::SetEchoToStderr(false);
    engine::EngineOptions options;
    options.dataFolder = std::filesystem::temp_directory_path() / "beltway-pooling-bench";
    options.persistSettings = false;
    eng = std::make_unique<engine::Engine>(options);
    engine::RegisterEngineTypes();
    Cargo::Register(engine::Types());

    crate = &SceneObject::Create("Crate");
    Cargo& cargo = crate->AddComponent<Cargo>();
    for (int i = 0; i < parts; ++i) {
      SceneObject& part = SceneObject::Create("Part" + std::to_string(i), &crate->transform());
      part.AddComponent<engine::Image>();
      part.AddComponent<Cargo>();
      if (!cargo.lid) cargo.lid = &part;
    }
  }

  // Steps a frame every 64 calls, as a game would between its spawns: the frame's own upkeep (the
  // engine compacts its hook lists and frees destroyed objects there) is part of the steady state.
  void Tick() {
    if (++calls % 64 == 0) eng->Step(1.f / 60.f);
  }

  std::unique_ptr<engine::Engine> eng;
  SceneObject* crate = nullptr;
  int calls = 0;
};

const Vector3 kSpot{1.f, 0.5f, -2.f};

void BM_PoolGetAndRelease(benchmark::State& state) {
  Fixture f(static_cast<int>(state.range(0)));
  auto& pooling = EngineExtensions::PoolingManager::Instance();
  pooling.ReleaseObject(pooling.GetObject(f.crate, kSpot, Quaternion::identity()));  // makes the pool
  for (auto _ : state) {
    auto obj = pooling.GetObject(f.crate, kSpot, Quaternion::identity());
    benchmark::DoNotOptimize(obj.get());
    pooling.ReleaseObject(obj);
    f.Tick();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PoolGetAndRelease)->Arg(0)->Arg(3)->Arg(10);

// The pool alone, without placing the object: activation and deactivation are most of it.
void BM_ObjectPoolGetAndTryPool(benchmark::State& state) {
  Fixture f(static_cast<int>(state.range(0)));
  auto pool = std::make_shared<EngineExtensions::ObjectPool>("crates", f.crate, 1, 1, false,
                                                             EngineExtensions::kNeverRelease, nullptr);
  for (auto _ : state) {
    auto obj = pool->GetObject();
    benchmark::DoNotOptimize(obj.get());
    pool->TryPoolObject(obj);
    f.Tick();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ObjectPoolGetAndTryPool)->Arg(0)->Arg(3)->Arg(10);

// DestroyImmediate is the work Destroy does at the end of the frame, without the queue.
void BM_InstantiateAndDestroy(benchmark::State& state) {
  Fixture f(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    SceneObject& copy = engine::Instantiate(*f.crate, kSpot, Quaternion::identity());
    benchmark::DoNotOptimize(&copy);
    engine::DestroyImmediate(&copy);
    f.Tick();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_InstantiateAndDestroy)->Arg(0)->Arg(3)->Arg(10);

// The same with Destroy as a game calls it, taking effect at the end of the next frame.
void BM_InstantiateAndDestroyAtFrameEnd(benchmark::State& state) {
  Fixture f(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    SceneObject& copy = engine::Instantiate(*f.crate, kSpot, Quaternion::identity());
    benchmark::DoNotOptimize(&copy);
    engine::Destroy(copy);
    f.Tick();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_InstantiateAndDestroyAtFrameEnd)->Arg(0)->Arg(3)->Arg(10);

// ---- objects that live through a frame ---------------------------------------------------------

double Since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

struct LivingFixture : Fixture {
  // parts < 0: the bag (rigid body and box collider on the root, over a floor).
  explicit LivingFixture(int parts) : Fixture(parts < 0 ? 0 : parts) {
    if (parts >= 0) return;
    SceneObject& floor = SceneObject::Create("Floor");
    floor.transform().SetPosition({0.f, -0.5f, 0.f});
    floor.AddComponent<engine::BoxCollider>().size = {40.f, 1.f, 40.f};
    crate->AddComponent<engine::RigidBody>();
    crate->AddComponent<engine::BoxCollider>().size = {0.9f, 0.7f, 0.65f};
    crate->SetActive(false);  // a template, as the game's bags are
  }
  void Frame() { eng->Step(0.02f); }  // one frame with one physics step
};

void Report(benchmark::State& state, uint64_t heapCalls, int batch) {
  const double objects = static_cast<double>(state.iterations()) * batch;
  state.counters["heap_calls"] = static_cast<double>(heapCalls) / objects;
  state.SetItemsProcessed(static_cast<int64_t>(objects));
}

// Where the i-th object of a batch goes: a grid 2 m apart on the floor, so a batch's bags do not
// start inside each other.
Vector3 BatchSpot(int i) { return kSpot + Vector3{2.f * static_cast<float>(i % 4), 0.f, 2.f * static_cast<float>(i / 4)}; }

// Arguments: the template (see LivingFixture) and the batch, the objects handed out before the
// frame and returned after it. Reading the clock costs about 40 ns per timed interval here, a large
// part of one pooled cycle; a batch of 8 spreads that over the objects. The figures (and heap_calls)
// are per object.
void BM_PooledLivesAFrame(benchmark::State& state) {
  LivingFixture f(static_cast<int>(state.range(0)));
  const int batch = static_cast<int>(state.range(1));
  auto& pooling = EngineExtensions::PoolingManager::Instance();
  std::vector<EngineExtensions::PoolingManager::Handle> out(static_cast<size_t>(batch));
  for (int i = 0; i < 4; ++i) {  // makes the pool; the first cycles reach steady state
    for (auto& obj : out) obj = pooling.GetObject(f.crate, kSpot, Quaternion::identity());
    f.Frame();
    for (auto& obj : out) pooling.ReleaseObject(obj);
    f.Frame();
  }
  uint64_t heapCalls = 0;
  for (auto _ : state) {
    uint64_t before = benchsupport::Allocations();
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < batch; ++i) out[static_cast<size_t>(i)] = pooling.GetObject(f.crate, BatchSpot(i), Quaternion::identity());
    double seconds = Since(start);
    heapCalls += benchsupport::Allocations() - before;
    benchmark::DoNotOptimize(out.data());
    f.Frame();
    before = benchsupport::Allocations();
    start = std::chrono::steady_clock::now();
    for (const auto& obj : out) pooling.ReleaseObject(obj);
    seconds += Since(start);
    heapCalls += benchsupport::Allocations() - before;
    state.SetIterationTime(seconds / batch);
  }
  Report(state, heapCalls, batch);
}
BENCHMARK(BM_PooledLivesAFrame)
    ->ArgsProduct({{-1, 3}, {1, 8}})
    ->UseManualTime()
    ->Unit(benchmark::kNanosecond);

void BM_InstantiatedLivesAFrame(benchmark::State& state) {
  LivingFixture f(static_cast<int>(state.range(0)));
  const int batch = static_cast<int>(state.range(1));
  std::vector<SceneObject*> out(static_cast<size_t>(batch));
  for (int i = 0; i < 4; ++i) {
    for (auto& copy : out) copy = &engine::Instantiate(*f.crate, kSpot, Quaternion::identity());
    for (auto* copy : out) engine::Destroy(copy);
    f.Frame();
  }
  uint64_t heapCalls = 0;
  for (auto _ : state) {
    uint64_t before = benchsupport::Allocations();
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < batch; ++i) {
      SceneObject& copy = engine::Instantiate(*f.crate, BatchSpot(i), Quaternion::identity());
      copy.SetActive(true);
      out[static_cast<size_t>(i)] = &copy;
    }
    double seconds = Since(start);
    heapCalls += benchsupport::Allocations() - before;
    f.Frame();
    before = benchsupport::Allocations();
    start = std::chrono::steady_clock::now();
    for (auto* copy : out) engine::DestroyImmediate(copy);
    seconds += Since(start);
    heapCalls += benchsupport::Allocations() - before;
    state.SetIterationTime(seconds / batch);
  }
  Report(state, heapCalls, batch);
}
BENCHMARK(BM_InstantiatedLivesAFrame)
    ->ArgsProduct({{-1, 3}, {1, 8}})
    ->UseManualTime()
    ->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
