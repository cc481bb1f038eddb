#include "app/Demo.h"

#include <cstdio>
#include <string>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Screen.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/scene/Engine.h"
#include "toolkit/core/ListExtensions.h"
#include "toolkit/core/SceneSingleton.h"

namespace beltway {

namespace {

using namespace engine;

const char* kColours[] = {"Red", "Blue", "Yellow", "Green"};

void Say(const std::string& text) { std::printf("[%6.2f s] %s\n", Time::time(), text.c_str()); }

// A bag rides the belt towards -z and leaves the hall at its end.
class DemoBag : public Component {
 public:
  float speed = 2.5f;  ///< metres per second along the belt
  float beltEnd = -6.f;

  void Start() override { StartRoutine("Ride", Ride()); }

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

// Releases the waiting bags, shuffled, one every `spawnTime` seconds.
class DemoSpawner : public EngineExtensions::SceneSingleton<DemoSpawner> {
 public:
  float spawnTime = 0.8f;
  int bagCount = 8;
  int released = 0;

  void Start() override {
    for (int i = 0; i < bagCount; ++i) waiting_.push_back(kColours[i % 4]);
    EngineExtensions::Shuffle(waiting_);
    StartRoutine("Spawn", Spawn());
  }

 private:
  Routine Spawn() {
    while (!waiting_.empty()) {
      std::string colour = waiting_.back();
      waiting_.pop_back();
      SceneObject& bag = SceneObject::Create("Bag" + std::to_string(++released));
      bag.SetTag(colour);
      bag.transform().SetPosition(Vector3(Random::Range(-0.3f, 0.3f), 1.f, 6.f));
      bag.AddComponent<DemoBag>();
      Say("released a " + colour + " bag (" + std::to_string(waiting_.size()) + " waiting)");
      co_await WaitForSeconds{spawnTime};
    }
    Say("every bag is on the belt");
  }
  std::vector<std::string> waiting_;
};

}  // namespace

int RunDemo(const Options& options) {
  EngineOptions engineOptions;
  engineOptions.dataFolder = options.dataFolder;
  engineOptions.randomSeed = options.seedGiven ? options.seed : 20261222u;
  Screen::SetSize(options.screenWidth, options.screenHeight);
  Engine engine(engineOptions);

  engine.RegisterScene("Demo", [](Scene& scene) { scene.CreateObject("Spawner").AddComponent<DemoSpawner>(); });
  engine.LoadSceneNow(0);

  Settings& settings = Settings::Stored();
  int runs = settings.GetInt("DemoRuns") + 1;
  settings.SetInt("DemoRuns", runs);
  std::printf("Beltway headless demo, run %d (data folder %s)\n", runs, engine.dataFolder().string().c_str());

  while (Time::time() < options.seconds) engine.Step(options.frameTime);
  std::printf("done after %llu frames and %.2f s of game time; %d bags released\n",
              static_cast<unsigned long long>(Time::frameCount()), Time::time(),
              DemoSpawner::Instance().released);
  return 0;
}

}  // namespace beltway
