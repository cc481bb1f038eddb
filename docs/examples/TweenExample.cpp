// docs/tweens.md: a move tween, its completion step, and a routine that waits for it.

#include <gtest/gtest.h>

#include "engine/scene/Engine.h"
#include "engine/scene/Routine.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/tween/Tweens.h"

#include "GuideTest.h"

namespace {

using TweenGuide = GuideTest;

// [example]
// Slides its object up by 2 over half a second, then down again, and counts the round trips.
class Hopper : public engine::Component {
 public:
  int hops = 0;
  void Start() override { StartRoutine("Hop", Hop()); }

 private:
  engine::Routine Hop() {
    engine::Tween up = engine::Tweens::LocalMoveY(transform(), 2.f, 0.5f);  // out-quad by default
    co_await up;  // resumes when the tween completes (or is killed)
    engine::Tween down = engine::Tweens::LocalMoveY(transform(), 0.f, 0.5f, engine::Ease::InQuad);
    down.OnComplete(*this, [this] { ++hops; });  // skipped if this component is gone by then
    co_await down;
  }
};

TEST_F(TweenGuide, HopsUpAndDown) {
  engine::EngineOptions options;
  options.persistSettings = false;
  engine::Engine engine(options);
  engine::SceneObject& crate = engine::SceneObject::Create("Crate");
  Hopper& hopper = crate.AddComponent<Hopper>();

  engine.Run(0.55f);  // the way up is done, the way down under way
  EXPECT_GT(crate.transform().localPosition().y, 1.5f);
  engine.Run(0.6f);
  EXPECT_EQ(crate.transform().localPosition().y, 0.f);  // a completed tween ends on its value
  EXPECT_EQ(hopper.hops, 1);
}
// [end]

}  // namespace
