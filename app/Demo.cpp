/*
 * Runs a small conveyor scene, in a window or headless, and reports its events on standard output
 * with the game time. RunDemo builds the engine, loads the scene and steps frames until the
 * requested game time is reached. Within those frames the spawner's routine copies a bag template
 * at intervals, and each copy runs its own routine that carries it along the belt and destroys it
 * at the end. The spawner's count of released bags outlives the routine's steps and supplies the
 * closing summary.
 */
#include "app/Demo.h"

#include "app/Windowed.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Screen.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/data/AssetStore.h"
#include "engine/data/SceneFile.h"
#include "engine/data/TypeRegistry.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Engine.h"
#include "engine/data/Instantiate.h"
#include "toolkit/core/ListExtensions.h"
#include "toolkit/core/SceneSingleton.h"

namespace beltway {

namespace {

using namespace engine;

constexpr const char* kDemoScene = "scenes/Demo";

void Say(const std::string& text) { std::printf("[%6.2f s] %s\n", Time::time(), text.c_str()); }

// A bag rides the belt towards -z and leaves the hall at its end.
class DemoBag : public Component {
 public:
  float speed = 2.5f;  ///< metres per second along the belt
  float beltEnd = -6.f;

  void Start() override { StartRoutine("Ride"); }

  static void Register(TypeRegistry& types) {
    types.Type<DemoBag>("DemoBag")
        .Field("speed", &DemoBag::speed)
        .Field("beltEnd", &DemoBag::beltEnd)
        .Routine("Ride", &DemoBag::Ride);
  }

 private:
  // Moves the bag by speed times the frame's duration, so its pace doesn't depend on the frame
  // rate. With the default figures, a bag released at z = 6 covers the 12 metres to z = -6 in
  // about 4.8 s. The position is tested before each move, so the last step may carry the bag
  // slightly past beltEnd.
  Routine Ride() {
    while (transform().position().z > beltEnd) {
      transform().Translate(Vector3(0, 0, -speed * Time::deltaTime()));
      co_await NextFrame{};
    }
    // The message reads the tag and name from the object, so it comes before the object is
    // destroyed.
    Say(sceneObject().tag() + " bag '" + sceneObject().name() + "' reached the end of the belt");
    Destroy(sceneObject());
  }
};

// One colour of bag: the name it goes by (its tag) and the material asset that paints it.
struct DemoBagColour {
  std::string name;
  Ref<Material> material;

  static void Register(TypeRegistry& types) {
    types.Type<DemoBagColour>("DemoBagColour")
        .Field("name", &DemoBagColour::name)
        .Field("material", &DemoBagColour::material);
  }
};

// Releases the waiting bags, copies of `bagTemplate`, shuffled, one every `spawnTime` seconds;
// the bags take the colours of `colours` in turn, so each colour comes bagCount / colours times.
class DemoSpawner : public EngineExtensions::SceneSingleton<DemoSpawner> {
 public:
  float spawnTime = 0.8f;
  int bagCount = 8;
  Ref<DemoBag> bagTemplate;
  std::vector<DemoBagColour> colours;
  // Counts the bags released so far; it also numbers them, and RunDemo reads it for the final
  // line.
  int released = 0;

  void Start() override {
    // Deals colour indices in rotation: 8 bags and 3 colours give 0, 1, 2, 0, 1, 2, 0, 1. The
    // guard keeps the remainder from dividing by zero when there are no colours; Spawn then
    // reports the lack of them.
    if (!colours.empty())
      for (int i = 0; i < bagCount; ++i) waiting_.push_back(static_cast<size_t>(i) % colours.size());
    // The queue must be filled and shuffled before the routine starts, since Spawn takes its bags
    // from it.
    EngineExtensions::Shuffle(waiting_);
    StartRoutine("Spawn");
  }

  static void Register(TypeRegistry& types) {
    // The colour type is registered ahead of the spawner, whose colours field is a list of it.
    DemoBagColour::Register(types);
    types.Type<DemoSpawner>("DemoSpawner")
        .Field("spawnTime", &DemoSpawner::spawnTime)
        .Field("bagCount", &DemoSpawner::bagCount)
        .Field("bagTemplate", &DemoSpawner::bagTemplate)
        .Field("colours", &DemoSpawner::colours)
        .Routine("Spawn", &DemoSpawner::Spawn);
  }

 private:
  // Releases one bag per pass and then sleeps for spawnTime. The wait also follows the last bag,
  // so the closing message comes one interval after that bag's release.
  Routine Spawn() {
    if (!bagTemplate) {
      Log::Error("DemoSpawner has no bag template");
      co_return;
    }
    if (colours.empty()) {
      Log::Error("DemoSpawner has no bag colours");
      co_return;
    }
    while (!waiting_.empty()) {
      // The reference points into colours, not into waiting_, so it stays valid when the index is
      // popped on the next line.
      const DemoBagColour& colour = colours[waiting_.back()];
      waiting_.pop_back();
      const Vector3 position(Random::Range(-0.3f, 0.3f), 1.f, 6.f);
      DemoBag& bag = Instantiate(*bagTemplate, position, Quaternion::identity());
      // The counter is raised before it is used, so the first bag is "Bag1".
      bag.sceneObject().SetName("Bag" + std::to_string(++released));
      bag.sceneObject().SetTag(colour.name);
      if (auto* renderer = bag.GetComponent<MeshRenderer>()) renderer->SetSharedMaterial(colour.material);
      Say("released a " + colour.name + " bag (" + std::to_string(waiting_.size()) + " waiting)");
      co_await WaitForSeconds{spawnTime};
    }
    Say("every bag is on the belt");
  }

  std::vector<size_t> waiting_;  // indices into `colours`, last out first
};

int Refuse(const std::string& why) {
  std::fprintf(stderr, "beltway: %s\n", why.c_str());
  return 1;
}

}  // namespace

void RegisterDemoTypes() {
  DemoBag::Register(Types());
  DemoSpawner::Register(Types());
}

int RunDemo(const Options& options) {
  const std::filesystem::path assets =
      options.assetsFolder.empty() ? BELTWAY_ASSETS_DIR : options.assetsFolder;
  // With an error code passed in, is_directory returns false on a file system error instead of
  // throwing, so such a path gets the same refusal as a missing folder.
  std::error_code ec;
  if (!std::filesystem::is_directory(assets, ec))
    return Refuse("the assets folder " + assets.string() + " does not exist or is not a folder" +
                  " (give one with --assets-dir)");

  EngineOptions engineOptions;
  engineOptions.dataFolder = options.dataFolder;
  // Without a given seed the same constant is used on every run.
  engineOptions.randomSeed = options.seedGiven ? options.seed : 20261222u;
  Screen::SetSize(options.screenWidth, options.screenHeight);
  Engine engine(engineOptions);
  // The asset store is added before the scene is loaded, and it reads from the folder checked
  // above.
  engine.AddSubsystem<AssetStore>(assets);

  engine.LoadSceneNow(RegisterSceneAsset(engine, kDemoScene));
  Ref<DemoSpawner> spawner = FindObjectOfType<DemoSpawner>();
  if (!spawner) {
    // A scene that fails to load leaves an empty scene behind, with its errors in the log.
    const std::string scene = "the scene \"" + std::string(kDemoScene) + "\" in " + assets.string();
    return Refuse(engine.scene().objectCount() == 0 ? scene + " could not be loaded (see the errors above)"
                                                    : scene + " has no DemoSpawner");
  }

  Settings& settings = Settings::Stored();
  // The run number is kept in the stored settings, one higher each time the demo gets this far.
  int runs = settings.GetInt("DemoRuns") + 1;
  settings.SetInt("DemoRuns", runs);
  if (!options.headless) {
    std::printf("Beltway demo, run %d (data folder %s)\n", runs, engine.dataFolder().string().c_str());
    int rc = RunWindowed(engine, options);
    // Any result but kNoDisplay ends the demo with that code. Without a display, control falls
    // through to the stepping loop below, as in a headless run.
    if (rc != kNoDisplay) return rc;
  } else {
    std::printf("Beltway headless demo, run %d (data folder %s)\n", runs, engine.dataFolder().string().c_str());
  }

  while (Time::time() < options.seconds) engine.Step(options.frameTime);
  // The spawner is tested again because the frames stepped since it was found may have removed it;
  // the count then prints as 0.
  std::printf("done after %llu frames and %.2f s of game time; %d bags released\n",
              static_cast<unsigned long long>(Time::frameCount()), Time::time(),
              spawner ? spawner->released : 0);
  return 0;
}

}  // namespace beltway
