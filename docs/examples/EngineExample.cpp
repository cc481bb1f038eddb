// docs/engine.md: a component's lifecycle and a routine, on a headless engine.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "engine/scene/Component.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Routine.h"
#include "engine/scene/SceneObject.h"

#include "GuideTest.h"

namespace {

using EngineGuide = GuideTest;

// [example]
// A lamp that notes its lifecycle and blinks twice a second in a routine.
class Lamp : public engine::Component {
 public:
  std::vector<std::string> log;
  bool lit = false;

  void Awake() override { log.push_back("Awake"); }
  void OnEnable() override { log.push_back("OnEnable"); }
  void Start() override {
    log.push_back("Start");
    StartRoutine("Blink", Blink());  // runs its first step at once, here
  }
  void OnDisable() override { log.push_back("OnDisable"); }

 private:
  engine::Routine Blink() {
    for (;;) {
      lit = !lit;
      co_await engine::WaitForSeconds{0.5f};  // game time; resumes in the first frame after
    }
  }
};

TEST_F(EngineGuide, LifecycleAndRoutine) {
  engine::EngineOptions options;
  options.persistSettings = false;  // no data folder is written
  engine::Engine engine(options);   // headless; the current engine from now on

  Lamp& lamp = engine::SceneObject::Create("Lamp").AddComponent<Lamp>();
  EXPECT_EQ(lamp.log, (std::vector<std::string>{"Awake", "OnEnable"}));  // at once, on an active object

  engine.Step(1.f / 60.f);  // one frame: Start runs before the first Update
  EXPECT_EQ(lamp.log.back(), "Start");
  EXPECT_TRUE(lamp.lit);

  engine.Run(0.51f);  // half a second later the routine has blinked once more
  EXPECT_FALSE(lamp.lit);

  lamp.sceneObject().SetActive(false);  // deactivating stops its routines
  EXPECT_EQ(lamp.log.back(), "OnDisable");
  engine.Run(1.f);
  EXPECT_FALSE(lamp.lit);
  EXPECT_GT(engine::Time::time(), 1.5f);
}
// [end]

}  // namespace
