// The window's render pass over the game scene at its busiest: the last level with every queue
// full, the carrier's stack full (elementLimit + 1 bags) and 30 bags free on the belt and the
// floor. Needs a display (run it under xvfb-run for software GL):
//   xvfb-run -a -s "-screen 0 1280x1024x24" build/release/bench/render_bench
// RenderFrame: the main thread's time to build and submit one frame (GL may still be drawing).
// RenderFrameFinished: the same, waiting until GL has drawn it (with software GL, the drawing);
// /shadows:0 with the sun's shadows switched off, for what the shadow map costs; /detail:0 with
// every round shape drawn in full (GlRenderer::SetLevelOfDetail), for what cutting them saves.
// Counters: draw calls, shadow-map draw calls, triangles and meshes of that frame.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/data/AssetStore.h"
#include "engine/data/Instantiate.h"
#include "engine/data/SceneFile.h"
#include "engine/physics/Collision.h"
#include "engine/render/Light.h"
#include "engine/render/RenderStats.h"
#include "engine/scene/Engine.h"
#include "engine/sdl/WindowSystem.h"
#include "engine/ui/EventSystem.h"
#include "game/GameTypes.h"
#include "game/characters/Human.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelManager.h"
#include "game/hall/Element.h"

namespace {

using namespace engine;

constexpr float kFrame = 1.f / 60.f;
constexpr int kLastLevel = 11;  // zero-based: Level12, four sections of eight
constexpr int kFreeBags = 30;

struct BusyHall {
  std::filesystem::path data;
  std::unique_ptr<Engine> engine;
  WindowSystem* window = nullptr;
  std::string whyNot;

  BusyHall() {
    data = std::filesystem::temp_directory_path() / ("beltway-render-bench-" + std::to_string(::getpid()));
    EngineOptions options;
    options.dataFolder = data;
    options.randomSeed = 7u;
    options.persistSettings = false;
    engine = std::make_unique<Engine>(options);
    window = WindowSystem::Open(*engine, {}, &whyNot);
    if (!window) return;
    engine->AddSubsystem<AssetStore>(BELTWAY_ASSETS_DIR);
    engine->AddSubsystem<EventSystem>();
    Settings::Stored().SetInt(std::string(LevelManager::PrefsLevelKey), kLastLevel);
    engine->LoadSceneNow(RegisterSceneAsset(*engine, "scenes/Game"));
    GameManager* hub = FindObjectOfType<GameManager>();
    if (!hub || !hub->human || hub->elements.empty()) {
      whyNot = "the game scene did not load";
      window = nullptr;
      return;
    }
    engine->Step(kFrame);
    hub->StartGame();
    Human& carrier = *hub->human;
    const size_t stack = static_cast<size_t>(carrier.elementLimit) + 1;
    while (hub->elements.size() < stack + kFreeBags) {  // copies of the level's first bag
      Element& original = *hub->elements.front();
      hub->elements.push_back(&Instantiate(original, original.transform().position(),
                                           original.transform().rotation(), original.transform().parent()));
    }
    for (size_t i = 0; i < stack; ++i) {
      Element& bag = Release(*hub, carrier.transform().position() + Vector3(0.f, 0.5f, 1.5f));
      Collision contact;
      contact.sceneObject = &bag.sceneObject();
      contact.collider = bag.col;
      contact.rigidBody = bag.rb;
      contact.contactCount = 1;
      carrier.OnCollisionEnter(contact);
    }
    for (int i = 0; i < kFreeBags; ++i) {
      const float along = static_cast<float>(i / 2);
      Release(*hub, i % 2 == 0 ? Vector3(3.5f, 0.6f, 0.5f + along * 0.9f)
                               : Vector3(i % 4 == 1 ? -2.6f : -1.8f, 0.5f, 5.f + along * 0.5f));
    }
    for (int i = 0; i < 90; ++i) {  // the pickups' hops end
      window->PumpEvents();
      engine->Step(kFrame);
      window->Present();
    }
  }
  ~BusyHall() {
    engine.reset();
    std::error_code ec;
    std::filesystem::remove_all(data, ec);
  }

  static Element& Release(GameManager& hub, Vector3 at) {
    Element& bag = *hub.elements.front();
    hub.elements.erase(hub.elements.begin());
    bag.transform().SetParent(nullptr);
    bag.transform().SetPosition(at);
    bag.sceneObject().SetActive(true);
    hub.activeElements.push_back(&bag);
    return bag;
  }
};

BusyHall* Hall() {
  static BusyHall* hall = [] {
    Log::SetEchoToStderr(false);
    RegisterGameTypes();
    return new BusyHall();  // lives until the process ends, with its window
  }();
  return hall;
}

void Report(benchmark::State& state) {
  const RenderStats& stats = RenderStats::lastFrame();
  state.counters["drawCalls"] = stats.drawCalls;
  state.counters["shadowCalls"] = stats.shadowDrawCalls;
  state.counters["triangles"] = static_cast<double>(stats.triangles);
  state.counters["meshes"] = stats.meshesDrawn;
}

void RenderFrame(benchmark::State& state, bool finish, bool shadows = true, bool detail = true) {
  BusyHall* hall = Hall();
  if (!hall->window) {
    state.SkipWithError(("no window: " + hall->whyNot).c_str());
    return;
  }
  Light* sun = Light::main();
  if (!sun) {
    state.SkipWithError("the game scene has no light");
    return;
  }
  sun->shadows = shadows ? LightShadows::Soft : LightShadows::None;
  gl::GlRenderer& renderer = hall->window->renderer();
  renderer.SetLevelOfDetail(detail);
  const int w = hall->window->window().drawableWidth(), h = hall->window->window().drawableHeight();
  renderer.RenderFrame(w, h);
  renderer.Finish();
  for (auto _ : state) {
    renderer.RenderFrame(w, h);
    if (finish) renderer.Finish();
  }
  renderer.Finish();
  Report(state);
  renderer.SetLevelOfDetail(true);
}

void BM_RenderFrame(benchmark::State& state) {
  RenderFrame(state, false);
}
void BM_RenderFrameFinished(benchmark::State& state) {
  RenderFrame(state, true, state.range(0) != 0, state.range(1) != 0);
}
BENCHMARK(BM_RenderFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderFrameFinished)
    ->ArgNames({"shadows", "detail"})
    ->Args({1, 1})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({0, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
