#pragma once
// Component and record types that cover every kind of serialised field, registered for the data
// tests, and a fixture with an asset store on tests/assets.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/data/AssetStore.h"
#include "engine/EngineTypes.h"
#include "engine/data/TypeRegistry.h"
#include "engine/scene/Engine.h"
#include "support/EngineFixture.h"

namespace datatest {

using namespace engine;

enum class Mood { Calm, Angry, Sleepy };

struct Slot {
  Ref<SceneObject> object;
  Mood mood = Mood::Calm;
  int weight = 1;
};

// Every field kind, a few operations and a routine.
class Probe : public Component {
 public:
  bool flag = false;
  int count = 0;
  float speed = 1.5f;
  double precise = 0.0;
  std::string label;
  Mood mood = Mood::Calm;
  Vector2 size;
  Vector3 offset;
  Vector4 plane;
  Quaternion turn;
  Color tint = Color::white();
  std::vector<int> numbers;
  std::array<float, 3> weights{};
  std::vector<bool> switches;
  Slot main;
  std::vector<Slot> slots;
  Ref<SceneObject> target;
  Ref<Transform> point;
  Ref<Probe> other;
  std::vector<Ref<Probe>> others;
  Event<> onFire;

  int scratch = 7;  // not registered: a copy starts at the default

  // Operations.
  int fired = 0;
  std::vector<std::string> calls;
  void Fire() {
    ++fired;
    calls.push_back("Fire");
  }
  void SetCount(int value) {
    count = value;
    calls.push_back("SetCount");
  }
  void SetSpeed(float value) { speed = value; }
  void SetLabel(const std::string& value) { label = value; }
  void SetMood(Mood value) { mood = value; }
  void SetFlag(bool value) { flag = value; }
  int CountUp() { return ++count; }

  // Lifecycle record, for hook order checks.
  static std::vector<std::string>* journal;
  static std::vector<size_t> sceneSizes;  // objects in the scene at each Awake
  void Awake() override;

  Routine Tick();
  int ticks = 0;

  static void Register(TypeRegistry& types);
};

// A component with a base that is registered on its own.
class LoudProbe : public Probe {
 public:
  int volume = 3;
  static void Register(TypeRegistry& types);
};

// A component type that is never registered.
class Unlisted : public Component {
 public:
  int value = 0;
};

// A record asset type.
struct ProbeSettings {
  float height = 72.f;
  float width = 144.f;
  std::vector<std::string> names;
  Ref<SceneObject> bagTemplate;
};

void RegisterDataTestTypes();

// A fresh engine with the registry filled and an asset store on tests/assets.
class DataTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    RegisterDataTestTypes();
    store_ = &engine().AddSubsystem<AssetStore>(BELTWAY_TEST_ASSETS_DIR);
    journal_.clear();
    Probe::journal = &journal_;
    Probe::sceneSizes.clear();
  }
  void TearDown() override {
    EngineTest::TearDown();
    Probe::journal = nullptr;
  }

  AssetStore* store_ = nullptr;
  std::vector<std::string> journal_;
};

}  // namespace datatest
