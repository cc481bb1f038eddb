#include <gtest/gtest.h>

#include <vector>

#include "engine/scene/Engine.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

struct Counting : Subsystem {
  int tweenPasses = 0;
  void TweenPass(float) override { tweenPasses++; }
};

// Adds subsystems from inside its own passes, as a module's first use from a callback does.
struct Spawning : Subsystem {
  explicit Spawning(Engine& e) : engine(e) {}
  Engine& engine;
  std::vector<Counting*> added;
  void PhysicsStep(float) override {
    for (int i = 0; i < 8; ++i) added.push_back(&engine.AddSubsystem<Counting>());
  }
};

}  // namespace

using SubsystemTest = testsupport::EngineTest;

TEST_F(SubsystemTest, AddedDuringAPassJoinsTheNextPass) {
  auto& spawning = engine().AddSubsystem<Spawning>(engine());
  Frames(1, 0.02f);  // one physics step adds eight; the tween pass of the same frame reaches them
  ASSERT_EQ(spawning.added.size(), 8u);
  for (Counting* c : spawning.added) EXPECT_EQ(c->tweenPasses, 1);
}
