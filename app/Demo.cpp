#include "app/Demo.h"

#include "app/Windowed.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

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

const char* kColours[] = {"Red", "Blue", "Yellow", "Green"};
const Color kColourValues[] = {{0.86f, 0.16f, 0.16f}, {0.16f, 0.38f, 0.9f}, {0.98f, 0.82f, 0.12f}, {0.2f, 0.72f, 0.3f}};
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
  Routine Ride() {
    while (transform().position().z > beltEnd) {
      transform().Translate(Vector3(0, 0, -speed * Time::deltaTime()));
      co_await NextFrame{};
    }
    Say(sceneObject().tag() + " bag '" + sceneObject().name() + "' reached the end of the belt");
    Destroy(sceneObject());
  }
};

// Gives its object's renderer a material of one colour (scene data cannot name materials yet).
class DemoPaint : public Component {
 public:
  Color color = Color::white();

  void Awake() override {
    material_ = std::make_unique<Material>("Paint", std::vector<Material::ColorProperty>{{"_Color", color}});
    if (auto* renderer = GetComponent<MeshRenderer>()) renderer->SetSharedMaterial(material_.get());
  }

  static void Register(TypeRegistry& types) { types.Type<DemoPaint>("DemoPaint").Field("color", &DemoPaint::color); }

 private:
  std::unique_ptr<Material> material_;
};

// Releases the waiting bags, copies of `bagTemplate`, shuffled, one every `spawnTime` seconds.
class DemoSpawner : public EngineExtensions::SceneSingleton<DemoSpawner> {
 public:
  float spawnTime = 0.8f;
  int bagCount = 8;
  Ref<DemoBag> bagTemplate;
  int released = 0;

  void Awake() override {
    for (int i = 0; i < 4; ++i) {
      materials_.push_back(std::make_unique<Material>(std::string(kColours[i]) + "Bag",
                                                      std::vector<Material::ColorProperty>{{"_Color", kColourValues[i]}}));
    }
  }

  void Start() override {
    for (int i = 0; i < bagCount; ++i) waiting_.push_back(kColours[i % 4]);
    EngineExtensions::Shuffle(waiting_);
    StartRoutine("Spawn");
  }

  static void Register(TypeRegistry& types) {
    types.Type<DemoSpawner>("DemoSpawner")
        .Field("spawnTime", &DemoSpawner::spawnTime)
        .Field("bagCount", &DemoSpawner::bagCount)
        .Field("bagTemplate", &DemoSpawner::bagTemplate)
        .Routine("Spawn", &DemoSpawner::Spawn);
  }

 private:
  Routine Spawn() {
    if (!bagTemplate) {
      Log::Error("DemoSpawner has no bag template");
      co_return;
    }
    while (!waiting_.empty()) {
      std::string colour = waiting_.back();
      waiting_.pop_back();
      const Vector3 position(Random::Range(-0.3f, 0.3f), 1.f, 6.f);
      DemoBag& bag = Instantiate(*bagTemplate, position, Quaternion::identity());
      bag.sceneObject().SetName("Bag" + std::to_string(++released));
      bag.sceneObject().SetTag(colour);
      if (auto* renderer = bag.GetComponent<MeshRenderer>()) renderer->SetSharedMaterial(MaterialOf(colour));
      Say("released a " + colour + " bag (" + std::to_string(waiting_.size()) + " waiting)");
      co_await WaitForSeconds{spawnTime};
    }
    Say("every bag is on the belt");
  }
  Ref<Material> MaterialOf(const std::string& colour) const {
    for (size_t i = 0; i < 4; ++i)
      if (colour == kColours[i]) return materials_[i].get();
    return nullptr;
  }

  std::vector<std::string> waiting_;
  std::vector<std::unique_ptr<Material>> materials_;  // the bags' colours, shared by their renderers
};

int Refuse(const std::string& why) {
  std::fprintf(stderr, "beltway: %s\n", why.c_str());
  return 1;
}

}  // namespace

void RegisterDemoTypes() {
  DemoBag::Register(Types());
  DemoSpawner::Register(Types());
  DemoPaint::Register(Types());
}

int RunDemo(const Options& options) {
  const std::filesystem::path assets =
      options.assetsFolder.empty() ? BELTWAY_ASSETS_DIR : options.assetsFolder;
  std::error_code ec;
  if (!std::filesystem::is_directory(assets, ec))
    return Refuse("the assets folder " + assets.string() + " does not exist or is not a folder" +
                  " (give one with --assets-dir)");

  EngineOptions engineOptions;
  engineOptions.dataFolder = options.dataFolder;
  engineOptions.randomSeed = options.seedGiven ? options.seed : 20261222u;
  Screen::SetSize(options.screenWidth, options.screenHeight);
  Engine engine(engineOptions);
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
  int runs = settings.GetInt("DemoRuns") + 1;
  settings.SetInt("DemoRuns", runs);
  if (!options.headless) {
    std::printf("Beltway demo, run %d (data folder %s)\n", runs, engine.dataFolder().string().c_str());
    int rc = RunWindowed(engine, options);
    if (rc != kNoDisplay) return rc;
  } else {
    std::printf("Beltway headless demo, run %d (data folder %s)\n", runs, engine.dataFolder().string().c_str());
  }

  while (Time::time() < options.seconds) engine.Step(options.frameTime);
  std::printf("done after %llu frames and %.2f s of game time; %d bags released\n",
              static_cast<unsigned long long>(Time::frameCount()), Time::time(),
              spawner ? spawner->released : 0);
  return 0;
}

}  // namespace beltway
