// Scene data: loading a scene of 1,000 objects with three components each, and instantiating a
// template of the same size. Target: load and instantiate within 20 ms on one core.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>

#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/data/AssetStore.h"
#include "engine/EngineTypes.h"
#include "engine/data/SceneFile.h"
#include "engine/data/TypeRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/data/Instantiate.h"
#include "engine/ui/Image.h"

namespace {

using namespace engine;

constexpr int kObjects = 1000;
constexpr int kRoots = 50;

// Two game-like components beside an Image: tuning values, texts, a list and references.
class Mover : public Component {
 public:
  Vector3 velocity;
  float speed = 1.f;
  Quaternion facing;
  Ref<Transform> target;
  std::vector<Ref<SceneObject>> waypoints;
  static void Register(TypeRegistry& types) {
    types.Type<Mover>("BenchMover")
        .Field("velocity", &Mover::velocity)
        .Field("speed", &Mover::speed)
        .Field("facing", &Mover::facing)
        .Field("target", &Mover::target)
        .Field("waypoints", &Mover::waypoints);
  }
};

class Label : public Component {
 public:
  std::string color = "Red";
  int count = 0;
  bool visible = true;
  std::vector<int> slots;
  static void Register(TypeRegistry& types) {
    types.Type<Label>("BenchLabel")
        .Field("color", &Label::color)
        .Field("count", &Label::count)
        .Field("visible", &Label::visible)
        .Field("slots", &Label::slots);
  }
};

struct Fixture {
  std::filesystem::path folder;
  std::unique_ptr<Engine> engine;
  AssetStore* store = nullptr;
  std::string sceneText;

  Fixture() {
    Log::SetEchoToStderr(false);
    RegisterEngineTypes();
    Mover::Register(Types());
    Label::Register(Types());
    folder =
        std::filesystem::temp_directory_path() / ("beltway-bench-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(folder / "assets" / "scenes");
    std::filesystem::create_directories(folder / "assets" / "templates");
    EngineOptions options;
    options.dataFolder = folder / "data";
    options.persistSettings = false;
    engine = std::make_unique<Engine>(options);
    store = &engine->AddSubsystem<AssetStore>(folder / "assets");

    // The scene: 50 roots with 19 children each, every object with an Image, a mover whose target
    // is the next root and a label.
    std::vector<SceneObject*> roots;
    std::mt19937 random(7);
    for (int r = 0; r < kRoots; ++r) roots.push_back(&SceneObject::Create("Group"));
    for (int i = 0; i < kObjects; ++i) {
      int r = i % kRoots;
      SceneObject& o = i < kRoots ? *roots[r] : SceneObject::Create("Item", &roots[r]->transform());
      o.transform().SetLocalPosition({float(i), float(random() % 100) * 0.25f, 0.5f});
      o.AddComponent<Image>().color = Color(0.5f, 0.25f, 1.f, 1.f);
      Mover& m = o.AddComponent<Mover>();
      m.velocity = {1.f, 0.f, float(i % 7)};
      m.speed = 0.45f;
      m.facing = Quaternion::Euler(0.f, float(i % 360), 0.f);
      m.target = &roots[(r + 1) % kRoots]->transform();
      m.waypoints = {roots[r], roots[(r + 2) % kRoots]};
      Label& l = o.AddComponent<Label>();
      l.color = i % 2 ? "Blue" : "Green";
      l.count = i;
      l.slots = {i, i + 1, i + 2};
    }
    sceneText = FormatJson(WriteSceneDocument(engine->scene()));
    files::WriteAtomically(folder / "assets" / "scenes" / "Big.json", sceneText);

    // The template: one root holding the same 1,000 objects.
    SceneObject& top = SceneObject::Create("Big");
    for (SceneObject* r : roots) r->transform().SetParent(&top.transform());
    files::WriteAtomically(folder / "assets" / "templates" / "Big.json",
                           FormatJson(WriteTemplateDocument(top)));
    files::WriteAtomically(
        folder / "assets" / "scenes" / "WithTemplate.json",
        R"({"format": "scene", "version": 1, "objects": [{"template": "templates/Big"}]})");
    engine->ResetScene();
  }
  ~Fixture() {
    engine.reset();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
};

Fixture& Shared() {
  static Fixture fixture;
  return fixture;
}

// Parsing the file and building the scene (objects, components, fields, references, Awake).
void BM_LoadSceneFromText(benchmark::State& state) {
  Fixture& f = Shared();
  Engine& engine = *f.engine;
  int index = engine.RegisterScene("FromText", [&f](Scene& scene) {
    Json document;
    std::string error;
    ParseJson(f.sceneText, document, error);
    ReadSceneDocument(scene, document, "scenes/Big.json");
  });
  for (auto _ : state) {
    engine.LoadSceneNow(index);
    benchmark::DoNotOptimize(engine.scene().objectCount());
    state.PauseTiming();
    engine.ResetScene();
    state.ResumeTiming();
  }
  state.counters["objects"] = static_cast<double>(kObjects);
}
BENCHMARK(BM_LoadSceneFromText)->Unit(benchmark::kMillisecond);

// The parsing alone (part of the first load; reloads use the store's parsed document).
void BM_ParseSceneText(benchmark::State& state) {
  Fixture& f = Shared();
  for (auto _ : state) {
    Json document;
    std::string error;
    ParseJson(f.sceneText, document, error);
    benchmark::DoNotOptimize(document.size());
  }
  state.counters["bytes"] = static_cast<double>(f.sceneText.size());
}
BENCHMARK(BM_ParseSceneText)->Unit(benchmark::kMillisecond);

// The same text through the JSON library's own parser (which ParseJson falls back on for text it
// does not take), to compare side by side with BM_ParseSceneText.
void BM_ParseSceneTextWithLibrary(benchmark::State& state) {
  Fixture& f = Shared();
  for (auto _ : state) {
    Json document = Json::parse(f.sceneText);
    benchmark::DoNotOptimize(document.size());
  }
  state.counters["bytes"] = static_cast<double>(f.sceneText.size());
}
BENCHMARK(BM_ParseSceneTextWithLibrary)->Unit(benchmark::kMillisecond);

// A reload: the asset store has the parsed file already.
void BM_LoadSceneCached(benchmark::State& state) {
  Fixture& f = Shared();
  Engine& engine = *f.engine;
  int index = RegisterSceneAsset(engine, "scenes/Big");
  engine.LoadSceneNow(index);
  for (auto _ : state) {
    state.PauseTiming();
    engine.ResetScene();
    state.ResumeTiming();
    engine.LoadSceneNow(index);
    benchmark::DoNotOptimize(engine.scene().objectCount());
  }
  engine.ResetScene();
}
BENCHMARK(BM_LoadSceneCached)->Unit(benchmark::kMillisecond);

// Instantiate of a loaded 1,000-object template into the running scene.
void BM_InstantiateTemplate(benchmark::State& state) {
  Fixture& f = Shared();
  SceneObject* original = f.store->LoadTemplate("templates/Big");
  if (!original) {
    state.SkipWithError("template did not load");
    return;
  }
  for (auto _ : state) {
    SceneObject& copy = Instantiate(*original);
    benchmark::DoNotOptimize(&copy);
    state.PauseTiming();
    f.engine->ResetScene();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_InstantiateTemplate)->Unit(benchmark::kMillisecond);

// Both at once, as a level load does: a scene whose content is an instance of the template.
void BM_LoadSceneOfOneTemplateInstance(benchmark::State& state) {
  Fixture& f = Shared();
  Engine& engine = *f.engine;
  int index = RegisterSceneAsset(engine, "scenes/WithTemplate");
  for (auto _ : state) {
    state.PauseTiming();
    engine.ResetScene();
    state.ResumeTiming();
    engine.LoadSceneNow(index);
    benchmark::DoNotOptimize(engine.scene().objectCount());
  }
  engine.ResetScene();
}
BENCHMARK(BM_LoadSceneOfOneTemplateInstance)->Unit(benchmark::kMillisecond);

// Writing the scene back to text.
void BM_WriteScene(benchmark::State& state) {
  Fixture& f = Shared();
  Engine& engine = *f.engine;
  engine.LoadSceneNow(RegisterSceneAsset(engine, "scenes/Big"));
  for (auto _ : state) benchmark::DoNotOptimize(FormatJson(WriteSceneDocument(engine.scene())));
  engine.ResetScene();
}
BENCHMARK(BM_WriteScene)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
