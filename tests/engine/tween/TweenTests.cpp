#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Image.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

class Host : public Component {};

// Waits on `tween` and notes how it ended and at what game time.
Routine AwaitTween(Tween tween, std::vector<std::string>* log, std::string label) {
  co_await tween;
  log->push_back(label + ":" + ToString(tween.state()) + "@" + std::to_string(Time::frameCount()));
}

class TweenTest : public testsupport::EngineTest {
 protected:
  Transform& Make(const char* name, Transform* parent = nullptr) {
    return SceneObject::Create(name, parent).transform();
  }
  Host& host() {
    if (!host_) host_ = &SceneObject::Create("Host").AddComponent<Host>();
    return *host_;
  }
  void Await(Tween t, const std::string& label) { host().StartRoutine(AwaitTween(t, &log, label)); }

  std::vector<std::string> log;
  Host* host_ = nullptr;
};

constexpr float kFrame = 1.f / 60.f;

}  // namespace

// The pickup of a bag into slot s of the carrier's stack, with the default field values: x, z and
// rotation over collectTime together with a hop up (out-sine) and, on its completion, down
// (in-sine).
TEST_F(TweenTest, PickupHopEndsAtTheSlotPoseAfterOneSecond) {
  const float collectTime = 0.5f, jump = 3.f, holdY = 1.f, holdZ = 2.f;
  const int s = 2;
  Transform& carrier = Make("Carrier");
  carrier.SetPositionAndRotation({5.f, 0.f, 3.f}, Quaternion::Euler(0.f, 90.f, 0.f));
  Transform& bag = Make("Bag");
  bag.SetPositionAndRotation({7.f, 0.5f, 4.f}, Quaternion::Euler(20.f, 200.f, -30.f));
  bag.SetParent(&carrier, true);

  Tweens::LocalRotate(bag, Vector3::zero(), collectTime);
  Tweens::LocalMoveX(bag, 0.f, collectTime);
  Tweens::LocalMoveZ(bag, holdZ, collectTime);
  Tween up = Tweens::LocalMoveY(bag, jump + s, collectTime, Ease::OutSine);
  Tween down;
  up.OnComplete([&] { down = Tweens::LocalMoveY(bag, holdY + s, collectTime, Ease::InSine); });

  float peak = -1e9f;
  for (int f = 1; f <= 60; ++f) {
    Frames(1, kFrame);
    peak = std::max(peak, bag.localPosition().y);
    if (f == 30) {  // first frame at or after 0.5 s: the slide and the rise are done
      EXPECT_EQ(bag.localPosition(), Vector3(0.f, jump + s, holdZ));
      EXPECT_TRUE(Quaternion::Approximately(bag.localRotation(), Quaternion::identity()));
      EXPECT_TRUE(up.completed());
      EXPECT_TRUE(down.running());
    }
  }
  EXPECT_EQ(bag.localPosition(), Vector3(0.f, holdY + s, holdZ));
  EXPECT_TRUE(Quaternion::Approximately(bag.localRotation(), Quaternion::identity()));
  EXPECT_FLOAT_EQ(peak, jump + s);  // neither sine curve overshoots
  EXPECT_TRUE(down.completed());
  EXPECT_EQ(Tweens::RunningCount(bag), 0);
}

TEST_F(TweenTest, CurvesShapeTheValueAndStartFromTheValueAtCreation) {
  struct Case {
    const char* what;
    bool namedEase;
    Ease ease;
    float expectedAtHalf;  // fraction of the way from 0 to 10
  };
  const Case cases[] = {
      {"default is out-quad", false, Ease::Linear, 0.75f},
      {"linear", true, Ease::Linear, 0.5f},
      {"in-sine", true, Ease::InSine, 1.f - std::cos(Mathf::PI / 4.f)},
      {"in-out-sine", true, Ease::InOutSine, 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Transform& t = Make("T");
    t.SetLocalPosition({0.f, 0.f, 0.f});
    Tween tween = c.namedEase ? Tweens::LocalMoveX(t, 10.f, 1.f, c.ease) : Tweens::LocalMoveX(t, 10.f, 1.f);
    t.SetLocalPosition({4.f, 0.f, 0.f});  // after creation: the start value was read already
    Frames(2, 0.25f);
    EXPECT_NEAR(t.localPosition().x, 10.f * c.expectedAtHalf, 1e-5f);
    Frames(2, 0.25f);
    EXPECT_EQ(t.localPosition().x, 10.f);
    EXPECT_TRUE(tween.completed());
  }
}

TEST_F(TweenTest, OutBackOvershootsThenSettles) {
  Transform& t = Make("T");
  t.SetLocalPosition({0.f, 1.f, 0.f});
  Tweens::LocalMoveY(t, 2.f, 0.5f, Ease::OutBack);
  float highest = 0.f;
  for (int f = 0; f < 30; ++f) {
    Frames(1, kFrame);
    highest = std::max(highest, t.localPosition().y);
  }
  EXPECT_GT(highest, 2.05f);  // 1.70158 overshoot peaks near 10 % of the way
  EXPECT_EQ(t.localPosition().y, 2.f);
}

TEST_F(TweenTest, RotationTakesTheShorterWay) {
  struct Case {
    Vector3 from, to, expectedHalfway;
  };
  const Case cases[] = {
      {{0.f, 350.f, 0.f}, {0.f, 10.f, 0.f}, {0.f, 0.f, 0.f}},    // across 0, not through 180
      {{0.f, 10.f, 0.f}, {0.f, -90.f, 0.f}, {0.f, -40.f, 0.f}},  // negative angles
      {{0.f, 0.f, 0.f}, {0.f, 270.f, 0.f}, {0.f, -45.f, 0.f}},   // three quarters: a quarter back
      {{0.f, 0.f, 0.f}, {90.f, 0.f, 0.f}, {45.f, 0.f, 0.f}},     // about another axis
  };
  for (const Case& c : cases) {
    Transform& t = Make("T");
    t.SetLocalEulerAngles(c.from);
    Tweens::LocalRotate(t, c.to, 1.f, Ease::Linear);
    Frames(2, 0.25f);
    Quaternion expected = Quaternion::Euler(c.expectedHalfway);
    EXPECT_LT(Quaternion::Angle(t.localRotation(), expected), 0.01f) << "halfway from " << c.from << " to " << c.to;
    Frames(2, 0.25f);
    EXPECT_LT(Quaternion::Angle(t.localRotation(), Quaternion::Euler(c.to)), 1e-3f);
  }
  Transform& q = Make("Q");
  Tweens::LocalRotate(q, Quaternion(0.f, 0.f, 0.f, -1.f), 1.f, Ease::Linear);  // identity, negated
  Frames(2, 0.25f);
  EXPECT_LT(Quaternion::Angle(q.localRotation(), Quaternion::identity()), 1e-3f);

  // Along the way the rotation follows the spherical interpolation, overshoot and tiny arcs included.
  struct Sweep {
    Vector3 from, to;
    Ease ease;
  };
  const Sweep sweeps[] = {{{10.f, 20.f, 30.f}, {-40.f, 200.f, 5.f}, Ease::Linear},
                          {{0.f, 0.f, 0.f}, {0.f, 120.f, 0.f}, Ease::OutBack},
                          {{0.f, 45.f, 0.f}, {0.f, 45.5f, 0.f}, Ease::InOutSine}};
  for (const Sweep& sweep : sweeps) {
    Transform& t = Make("S");
    t.SetLocalEulerAngles(sweep.from);
    const Quaternion a = t.localRotation(), b = Quaternion::Euler(sweep.to);
    Tweens::LocalRotate(t, sweep.to, 1.f, sweep.ease);
    for (int k = 1; k < 4; ++k) {
      Frames(1, 0.25f);
      const Quaternion expected = Quaternion::SlerpUnclamped(a, b, Evaluate(sweep.ease, 0.25f * k));
      EXPECT_LT(Quaternion::Angle(t.localRotation(), expected), 0.01f) << sweep.from << " to " << sweep.to << " at " << k;
    }
    Frames(1, 0.25f);
    EXPECT_EQ(t.localRotation(), b.normalized());  // the end exactly as asked for
  }
}

TEST_F(TweenTest, KillingATargetStopsItsTweensWhereTheyAreAndReleasesWaiters) {
  Transform& passenger = Make("Passenger");
  Transform& other = Make("Other");
  int completions = 0;
  Tween z = Tweens::LocalMoveZ(passenger, -4.f, 1.f).OnComplete([&] { completions++; });
  Tween x = Tweens::LocalMoveX(passenger, 3.f, 1.f).OnComplete([&] { completions++; });
  Tween unrelated = Tweens::LocalMoveX(other, 3.f, 1.f);
  Await(z, "z");
  Frames(30, kFrame);
  const Vector3 midway = passenger.localPosition();
  ASSERT_GT(midway.x, 0.f);
  ASSERT_LT(midway.z, 0.f);

  EXPECT_EQ(Tweens::Kill(passenger), 2);
  EXPECT_TRUE(z.killed());
  EXPECT_TRUE(log.empty());  // released in the next tween pass, not inside Kill
  Frames(1, kFrame);
  EXPECT_EQ(log, (std::vector<std::string>{"z:Killed@31"}));
  Frames(60, kFrame);
  EXPECT_EQ(passenger.localPosition(), midway);
  EXPECT_EQ(completions, 0);
  EXPECT_TRUE(x.killed());
  EXPECT_TRUE(unrelated.completed());
  EXPECT_EQ(Tweens::Kill(passenger), 0);
}

TEST_F(TweenTest, FadeCompletesInTheFirstFrameAtOrAfterItsDurationAndStepsOnce) {
  for (float frameTime : {1.f / 60.f, 1.f / 30.f, 0.1f, 0.3f, 0.02f}) {
    SCOPED_TRACE(frameTime);
    Image& image = SceneObject::Create("Fade").AddComponent<Image>();
    image.raycastTarget = true;
    const double start = Time::timeAsDouble();
    std::vector<double> completedAt;
    Tween fade = Tweens::FadeAlpha(image, 0.f, 0.5f, Ease::InOutSine).OnComplete([&] {
      completedAt.push_back(Time::timeAsDouble());
      image.raycastTarget = false;
    });
    Await(fade, "fade");
    double before = start;
    while (completedAt.empty()) {
      before = Time::timeAsDouble();
      Frames(1, frameTime);
      if (completedAt.empty()) {
        EXPECT_TRUE(image.raycastTarget);
      }
    }
    EXPECT_GE(completedAt[0] - start, 0.5 - 1e-9);
    EXPECT_LT(before - start, 0.5);
    EXPECT_EQ(image.alpha(), 0.f);
    EXPECT_FALSE(image.raycastTarget);
    ASSERT_EQ(log.size(), 1u);  // the waiting routine resumed in the same frame
    EXPECT_EQ(log[0], "fade:Completed@" + std::to_string(Time::frameCount()));
    Frames(10, frameTime);
    EXPECT_EQ(completedAt.size(), 1u);
    log.clear();
  }
}

TEST_F(TweenTest, TweensOfADestroyedTargetEndQuietly) {
  Transform& parent = Make("Parent");
  Transform& child = Make("Child", &parent);
  Image& image = child.sceneObject().AddComponent<Image>();
  int completions = 0;
  Tween move = Tweens::LocalMove(child, {1.f, 2.f, 3.f}, 1.f).OnComplete([&] { completions++; });
  Tween fade = Tweens::FadeAlpha(image, 0.f, 1.f).OnComplete([&] { completions++; });
  Await(move, "move");
  Frames(10, kFrame);
  EXPECT_EQ(TweenEngine::Current().liveTargetCount(), 2u);
  Destroy(parent.sceneObject());  // the child and its image go with it at the end of the frame
  Frames(1, kFrame);
  EXPECT_TRUE(move.running());  // ends in the next pass
  EXPECT_EQ(TweenEngine::Current().runningCount(), 2u);
  EXPECT_EQ(TweenEngine::Current().liveTargetCount(), 0u);
  Frames(1, kFrame);
  EXPECT_TRUE(move.killed());
  EXPECT_TRUE(fade.killed());
  EXPECT_EQ(log, (std::vector<std::string>{"move:Killed@12"}));
  Frames(60, kFrame);
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(TweenEngine::Current().runningCount(), 0u);
  EXPECT_EQ(TweenEngine::Current().liveTargetCount(), 0u);
}

TEST_F(TweenTest, ACompletionStepMayDestroyTheTargetOfTweensStillToRunInThePass) {
  Transform& t = Make("T");
  Tween shortOne = Tweens::LocalMoveX(t, 1.f, 0.1f).OnComplete([&] { DestroyImmediate(&t.sceneObject()); });
  Tween longOne = Tweens::LocalMoveY(t, 1.f, 0.1f);  // same end, later in the pass
  Frames(10, kFrame);
  EXPECT_TRUE(shortOne.completed());
  EXPECT_TRUE(longOne.killed());
}

TEST_F(TweenTest, CompletionStepsAndResumedRoutinesMayStartAndKillTweens) {
  Transform& a = Make("A");
  Transform& b = Make("B");
  Tween victim = Tweens::LocalMoveX(b, 5.f, 2.f);
  Tween next;
  Tween first = Tweens::LocalMoveX(a, 1.f, 0.1f).OnComplete([&] {
    EXPECT_TRUE(victim.Kill());
    EXPECT_FALSE(first.Kill());  // its own handle: already completed
    next = Tweens::LocalMoveX(a, 2.f, 0.1f);
  });
  Await(victim, "victim");
  Await(first, "first");
  Frames(6, kFrame);  // 0.1 s
  EXPECT_TRUE(first.completed());
  EXPECT_TRUE(victim.killed());
  EXPECT_EQ(log, (std::vector<std::string>{"first:Completed@6", "victim:Killed@6"}));
  EXPECT_EQ(a.localPosition().x, 1.f);  // the chained tween first moves in the next pass
  Frames(6, kFrame);
  EXPECT_EQ(a.localPosition().x, 2.f);
  EXPECT_TRUE(next.completed());
}

TEST_F(TweenTest, KillAndRestartOnTheSameTargetInOneFrame) {
  // Closing a gap in a stack: kill what a bag is doing, tween its height again at once.
  Transform& bag = Make("Bag");
  Tween pickup = Tweens::LocalMoveY(bag, 5.f, 0.5f);
  Tweens::LocalMoveX(bag, 2.f, 0.5f);
  Await(pickup, "pickup");
  Frames(10, kFrame);
  const float x = bag.localPosition().x;
  Tweens::Kill(bag);
  Tween settle = Tweens::LocalMoveY(bag, 1.f, 0.5f, Ease::OutBack);
  EXPECT_NE(settle, pickup);
  Frames(1, kFrame);
  EXPECT_EQ(log, (std::vector<std::string>{"pickup:Killed@11"}));
  Frames(30, kFrame);
  EXPECT_EQ(bag.localPosition(), Vector3(x, 1.f, 0.f));
  EXPECT_TRUE(pickup.killed());  // still known after its record has served others
}

TEST_F(TweenTest, AwaitingAnEndedOrEmptyTweenCarriesOnAtOnce) {
  Transform& t = Make("T");
  Tween done = Tweens::LocalMoveX(t, 1.f, 0.f);
  Frames(1, kFrame);
  ASSERT_TRUE(done.completed());
  Await(done, "done");
  Await(Tween{}, "empty");
  EXPECT_EQ(log, (std::vector<std::string>{"done:Completed@1", "empty:None@1"}));
}

TEST_F(TweenTest, HandlesKeepTheirOutcomeWhileRecordsAreReused) {
  Transform& t = Make("T");
  Tween completed = Tweens::LocalMoveX(t, 1.f, 0.f);
  Tween killed = Tweens::LocalMoveY(t, 1.f, 1.f);
  killed.Kill();
  Frames(1, kFrame);
  const size_t capacity = TweenEngine::Current().capacity();
  std::vector<Tween> recent;
  for (int i = 0; i < 1000; ++i) {
    recent.push_back(Tweens::LocalMoveX(t, static_cast<float>(i), i % 3 == 0 ? 1.f : 0.f));
    if (i % 3 == 0) Tweens::Kill(t);
    Frames(1, kFrame);
  }
  EXPECT_EQ(TweenEngine::Current().capacity(), capacity);  // records are recycled
  // The last 63 ends on a record are known exactly; older ones may be forgotten, never misreported.
  for (int i = 1000 - 63; i < 1000; ++i)
    EXPECT_EQ(recent[i].state(), i % 3 == 0 ? TweenState::Killed : TweenState::Completed) << i;
  EXPECT_NE(recent[0].state(), TweenState::Completed);
  EXPECT_NE(completed.state(), TweenState::Killed);
  EXPECT_NE(killed.state(), TweenState::Completed);
  EXPECT_EQ(Tween{}.state(), TweenState::None);
}

TEST_F(TweenTest, RunsOnScaledGameTime) {
  Transform& t = Make("T");
  Tween move = Tweens::LocalMoveX(t, 1.f, 0.5f, Ease::Linear);
  Time::SetTimeScale(0.f);
  Frames(30, kFrame);
  EXPECT_EQ(t.localPosition().x, 0.f);
  Time::SetTimeScale(0.5f);
  Frames(30, kFrame);
  EXPECT_NEAR(t.localPosition().x, 0.5f, 1e-5f);
  Frames(30, kFrame);
  EXPECT_TRUE(move.completed());
}

// When two tweens drive the same value, the one started last wins, also when it is started from a
// completion step (which may take over the finished tween's place in the update order).
TEST_F(TweenTest, TheTweenStartedLastWinsASharedValue) {
  // A hop whose second half starts from the completion step, while a newer move also drives y:
  // from the completion on, the second half is the newest and wins.
  {
    Transform& bag = Make("Bag");
    Tween up = Tweens::LocalMoveY(bag, 5.f, 0.5f, Ease::Linear);
    Tween down;
    up.OnComplete([&] { down = Tweens::LocalMoveY(bag, 1.f, 0.5f, Ease::Linear); });
    Frames(2, 0.125f);  // 0.25 s
    Tweens::LocalMove(bag, Vector3::zero(), 0.5f, Ease::Linear);
    Frames(1, 0.125f);  // 0.375 s: the move (from y = 2.5), newer than the rise, sets y
    EXPECT_NEAR(bag.localPosition().y, 2.5f * 0.75f, 1e-4f);
    Frames(2, 0.125f);  // 0.625 s: the fall (started at 0.5 s from y = 5) is newest
    EXPECT_NEAR(bag.localPosition().y, 5.f - 4.f * 0.25f, 1e-4f);
    Frames(3, 0.125f);
    EXPECT_EQ(bag.localPosition(), Vector3(0.f, 1.f, 0.f));
  }
  // An x tween restarted from its own completion, with an older whole-position tween running: the
  // restart is newer and wins x.
  {
    Transform& t = Make("T");
    Tweens::LocalMove(t, {9.f, 9.f, 9.f}, 1.f, Ease::Linear);
    Tween first = Tweens::LocalMoveX(t, 1.f, 0.25f, Ease::Linear);
    first.OnComplete([&] { Tweens::LocalMoveX(t, -1.f, 0.5f, Ease::Linear); });
    Frames(4, 0.125f);  // 0.5 s: the restart has run 0.25 of its 0.5 s from x = 1
    EXPECT_NEAR(t.localPosition().x, 1.f - 2.f * 0.5f, 1e-4f);
    EXPECT_NEAR(t.localPosition().y, 4.5f, 1e-4f);
  }
  // A whole-position tween started from the completion of an x tween, while an older y tween runs
  // behind it in the update order: the position tween is newer and wins y as well.
  {
    Transform& t = Make("U");
    Tween x = Tweens::LocalMoveX(t, 1.f, 0.25f, Ease::Linear);
    Tweens::LocalMoveY(t, 8.f, 1.f, Ease::Linear);
    x.OnComplete([&] { Tweens::LocalMove(t, {0.f, -4.f, 0.f}, 0.5f, Ease::Linear); });
    // 0.25 s: x completes and the position tween starts from (1, 1, 0): the y tween, later in the
    // pass, still shows its value of 0.125 s.
    Frames(2, 0.125f);
    Frames(2, 0.125f);  // 0.5 s: halfway to (0, -4, 0)
    EXPECT_NEAR(t.localPosition().y, 1.f - 5.f * 0.5f, 1e-4f);
    EXPECT_NEAR(t.localPosition().x, 0.5f, 1e-4f);
  }
}

TEST_F(TweenTest, AnOwnedCompletionStepIsSkippedOnceItsOwnerIsGone) {
  Transform& bag = Make("Bag");
  Host& carrier = SceneObject::Create("Carrier").AddComponent<Host>();
  int steps = 0;
  Tween kept = Tweens::LocalMoveY(bag, 1.f, 0.1f).OnComplete(carrier, [&] { steps++; });
  Frames(6, kFrame);
  EXPECT_EQ(steps, 1);
  Tween orphaned = Tweens::LocalMoveY(bag, 2.f, 0.1f).OnComplete(carrier, [&] { steps++; });
  Destroy(carrier.sceneObject());
  Frames(6, kFrame);
  EXPECT_TRUE(kept.completed());
  EXPECT_TRUE(orphaned.completed());  // the tween itself runs on: its target lives
  EXPECT_EQ(bag.localPosition().y, 2.f);
  EXPECT_EQ(steps, 1);
}
