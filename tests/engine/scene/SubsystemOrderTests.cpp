// Subsystems run in the order of their rank, whatever the order in which they were added.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/animation/AnimationSystem.h"
#include "engine/scene/Engine.h"
#include "engine/tween/Tweens.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

std::vector<std::string> g_passes;

// Records its passes as "<name>.<pass>".
struct Ranked : Subsystem {
  Ranked(std::string n, SubsystemRank r) : name(std::move(n)), rankValue(r) {}
  std::string name;
  SubsystemRank rankValue;
  SubsystemRank rank() const override { return rankValue; }
  void Input() override { g_passes.push_back(name + ".Input"); }
  void TweenPass(float) override { g_passes.push_back(name + ".Tween"); }
  void RenderPass() override { g_passes.push_back(name + ".Render"); }
};

// In its first tween pass adds another subsystem of a lower rank, as a module's first use from a
// callback does.
struct AddsDuringPass : Ranked {
  explicit AddsDuringPass(Engine& e) : Ranked("adder", SubsystemRank::Game), engine(e) {}
  Engine& engine;
  Ranked* added = nullptr;
  bool foundAtOnce = false;
  void TweenPass(float dt) override {
    Ranked::TweenPass(dt);
    if (added) return;
    added = &engine.AddSubsystem<Ranked>("late input", SubsystemRank::Input);
    foundAtOnce = engine.GetSubsystem<Ranked>() != nullptr;
  }
};

class SubsystemOrderTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    g_passes.clear();
  }
};

TEST_F(SubsystemOrderTest, PassesFollowTheRankTableNotTheOrderOfAdding) {
  engine().AddSubsystem<Ranked>("window", SubsystemRank::Window);
  engine().AddSubsystem<Ranked>("game", SubsystemRank::Game);
  engine().AddSubsystem<Ranked>("animation", SubsystemRank::Animation);
  engine().AddSubsystem<Ranked>("tweens", SubsystemRank::Tweens);
  engine().AddSubsystem<Ranked>("game 2", SubsystemRank::Game);  // equal ranks: order of adding
  engine().AddSubsystem<Ranked>("input", SubsystemRank::Input);
  Frames(1);
  EXPECT_EQ(g_passes, (std::vector<std::string>{
                          "input.Input", "tweens.Input", "animation.Input", "game.Input", "game 2.Input",
                          "window.Input", "input.Tween", "tweens.Tween", "animation.Tween", "game.Tween",
                          "game 2.Tween", "window.Tween", "input.Render", "tweens.Render", "animation.Render",
                          "game.Render", "game 2.Render", "window.Render"}));
}

TEST_F(SubsystemOrderTest, TweensRunBeforeTheAnimatorWhicheverWasUsedFirst) {
  // The animator's first use comes before any tween's; a probe of the animator's rank (so after it)
  // shows where the tween pass of the tween engine falls.
  AnimationSystem::Of(engine());
  engine().AddSubsystem<Ranked>("animation rank", SubsystemRank::Animation);
  SceneObject& bag = SceneObject::Create("Bag");
  Tweens::LocalMoveX(bag.transform(), 1.f, 0.01f).OnComplete([] { g_passes.push_back("tween completed"); });
  Frames(1);
  EXPECT_EQ(g_passes, (std::vector<std::string>{"animation rank.Input", "tween completed", "animation rank.Tween",
                                                "animation rank.Render"}));
}

TEST_F(SubsystemOrderTest, OneAddedDuringAPassIsFoundAtOnceAndTakesItsRankFromTheNextPass) {
  auto& adder = engine().AddSubsystem<AddsDuringPass>(engine());
  Frames(1);
  ASSERT_NE(adder.added, nullptr);
  EXPECT_TRUE(adder.foundAtOnce);
  EXPECT_EQ(g_passes, (std::vector<std::string>{"adder.Input", "adder.Tween", "late input.Render", "adder.Render"}))
      << "joins from the next pass on, already in its place";
  g_passes.clear();
  Frames(1);
  EXPECT_EQ(g_passes, (std::vector<std::string>{"late input.Input", "adder.Input", "late input.Tween", "adder.Tween",
                                                "late input.Render", "adder.Render"}));
}

}  // namespace
