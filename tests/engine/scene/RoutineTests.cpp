/*
 * Checks how coroutines started on a component are resumed, stopped and contained. Runner and the
 * small local components supply routine bodies that leave traces in counters, logs and clock
 * readings. A body runs up to its first wait inside StartRoutine, and the tests then advance
 * frames to see in which one it goes on. Waits covered are the next frame, scaled seconds, a
 * physics step, another routine and a WaitList. The later tests stop routines while they are
 * queued, to show that nothing stale is resumed.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

class Runner : public Component {
 public:
  std::vector<std::string> log;
  int ticks = 0;
  // Negative means that WaitTwoSeconds has not resumed yet; the tests check for that.
  double resumedAt = -1;
  uint64_t resumedFrame = 0;
  uint64_t stepAtWait = 0, stepAtResume = 0;

  // Counts before it waits, so starting it already makes one tick and each later frame adds one.
  Routine Ticker() {
    for (;;) {
      ++ticks;
      co_await NextFrame{};
    }
  }
  Routine WaitTwoSeconds() {
    co_await WaitForSeconds{2.f};
    resumedAt = Engine::Current().clock().time;
    resumedFrame = Engine::Current().clock().frameCount;
  }
  Routine WaitStep() {
    stepAtWait = Engine::Current().clock().fixedStepCount;
    co_await WaitForFixedUpdate{};
    stepAtResume = Engine::Current().clock().fixedStepCount;
  }
  Routine Inner() {
    log.push_back("inner start");
    co_await WaitForSeconds{0.1f};
    log.push_back("inner end");
  }
  Routine Outer() {
    log.push_back("outer start");
    // Inner runs to its own first wait within this StartRoutine call, so "inner start" is logged
    // before Outer suspends.
    co_await StartRoutine(Inner());
    log.push_back("outer end");
  }
  Routine FirstStepInline() {
    log.push_back("first");
    co_await NextFrame{};
    log.push_back("second");
  }
  Routine StopSelf() {
    log.push_back("before");
    // Stopping does not cut off the body that is running: it continues to the next co_await and
    // ends there.
    StopAllRoutines();
    co_await NextFrame{};
    log.push_back("after");  // never reached
  }
};

using RoutineTest = testsupport::EngineTest;

TEST_F(RoutineTest, FirstStepRunsInsideStart) {
  auto& r = SceneObject::Create("A").AddComponent<Runner>();
  r.StartRoutine(r.FirstStepInline());
  EXPECT_EQ(r.log, (std::vector<std::string>{"first"}));
  Frames(1);
  EXPECT_EQ(r.log, (std::vector<std::string>{"first", "second"}));
}

TEST_F(RoutineTest, SecondsWaitResumesInFirstFrameAtOrAfterTheEnd) {
  auto& r = SceneObject::Create("A").AddComponent<Runner>();
  Frames(1, 0.3f);  // time 0.3
  r.StartRoutine(r.WaitTwoSeconds());
  Frames(6, 0.3f);  // time 2.1: the end is 2.3
  EXPECT_LT(r.resumedAt, 0);
  Frames(1, 0.3f);  // time 2.4
  EXPECT_NEAR(r.resumedAt, 2.4, 1e-6);
  // One frame before the start, six that fall short and one that resumes make eight.
  EXPECT_EQ(r.resumedFrame, 8u);
}

TEST_F(RoutineTest, SecondsWaitFollowsTimeScale) {
  auto& r = SceneObject::Create("A").AddComponent<Runner>();
  r.StartRoutine(r.WaitTwoSeconds());
  // Changed after the wait began, so a wait already under way has to follow the new scale. At 1/60
  // s a frame, half speed gives 239 / 120 = 1.99 s of game time, just short of 2, and 241 frames
  // give 2.01 s.
  Time::SetTimeScale(0.5f);
  Frames(239);
  EXPECT_LT(r.resumedAt, 0);
  Frames(2);
  EXPECT_GE(r.resumedAt, 2.0);
}

TEST_F(RoutineTest, PhysicsStepWaitResumesAfterTheNextStep) {
  auto& r = SceneObject::Create("A").AddComponent<Runner>();
  Frames(1);
  r.StartRoutine(r.WaitStep());
  EXPECT_EQ(r.stepAtResume, 0u);
  Frames(2);
  // Exactly one step later, however many steps the two frames ran.
  EXPECT_EQ(r.stepAtResume, r.stepAtWait + 1);
}

TEST_F(RoutineTest, StopByNameThenStartKeepsExactlyOne) {
  auto& r = SceneObject::Create("A").AddComponent<Runner>();
  r.StartRoutine("Tick", r.Ticker());
  r.StartRoutine("Tick", r.Ticker());
  EXPECT_EQ(r.RunningRoutineCount(), 2u);
  // One call stops both routines of that name. Had one survived, the count below would be 2.
  r.StopRoutine("Tick");
  r.StartRoutine("Tick", r.Ticker());
  EXPECT_EQ(r.RunningRoutineCount(), 1u);
  // Drops the ticks made by the three starts, leaving one per frame to count.
  r.ticks = 0;
  Frames(5);
  EXPECT_EQ(r.ticks, 5);
}

TEST_F(RoutineTest, StopAllFreezesAndStopFromInsideEndsAtSuspension) {
  auto& r = SceneObject::Create("A").AddComponent<Runner>();
  r.StartRoutine(r.Ticker());
  r.StartRoutine(r.WaitTwoSeconds());
  r.StopAllRoutines();
  int ticks = r.ticks;
  // Long enough, at 1/60 s a frame, for the two-second wait to have ended had it not been stopped.
  Frames(180);
  EXPECT_EQ(r.ticks, ticks);
  EXPECT_LT(r.resumedAt, 0);
  r.StartRoutine(r.StopSelf());
  Frames(3);
  EXPECT_EQ(r.log, (std::vector<std::string>{"before"}));
  EXPECT_EQ(r.RunningRoutineCount(), 0u);
}

TEST_F(RoutineTest, WaitingOnAnotherRoutine) {
  auto& r = SceneObject::Create("A").AddComponent<Runner>();
  r.StartRoutine(r.Outer());
  // 12 frames of 1/60 s make 0.2 s, which covers the 0.1 s wait and leaves room for Outer to
  // resume after it.
  Frames(12);
  EXPECT_EQ(r.log, (std::vector<std::string>{"outer start", "inner start", "inner end", "outer end"}));
}

TEST_F(RoutineTest, DeactivationAndDestructionStopRoutines) {
  SceneObject& o = SceneObject::Create("A");
  auto& r = o.AddComponent<Runner>();
  r.StartRoutine(r.Ticker());
  o.SetActive(false);
  EXPECT_EQ(r.RunningRoutineCount(), 0u);
  // Reactivating does not bring the stopped routine back, so a new one is started for the next
  // check.
  o.SetActive(true);
  r.StartRoutine(r.Ticker());
  r.SetEnabled(false);  // disabling the component alone keeps them
  EXPECT_EQ(r.RunningRoutineCount(), 1u);
  r.SetEnabled(true);
  Destroy(o);
  Frames(1);
  EXPECT_EQ(engine().routines().TotalRunning(), 0u);
  Frames(3);  // nothing resumes on the freed component (the sanitizer build checks)
}

TEST_F(RoutineTest, StartingOnInactiveObjectIsRefused) {
  ExpectErrorLines();
  SceneObject& o = SceneObject::Create("A");
  auto& r = o.AddComponent<Runner>();
  o.SetActive(false);
  RoutineHandle h = r.StartRoutine(r.Ticker());
  EXPECT_FALSE(h.running());
  // Not even the first step ran, although an accepted start runs it within the call.
  EXPECT_EQ(r.ticks, 0);
  EXPECT_EQ(log_.Texts(LogLevel::Error).size(), 1u);
}

TEST_F(RoutineTest, WaitListResumesWaitersAndForgetsStoppedOnes) {
  struct Waiter : Component {
    WaitList* list = nullptr;
    int done = 0;
    Routine Wait() {
      co_await list->Wait();
      ++done;
    }
  };
  WaitList list;
  SceneObject& a = SceneObject::Create("A");
  auto& w1 = a.AddComponent<Waiter>();
  auto& w2 = SceneObject::Create("B").AddComponent<Waiter>();
  w1.list = w2.list = &list;
  w1.StartRoutine(w1.Wait());
  w2.StartRoutine(w2.Wait());
  a.SetActive(false);  // w1's routine stops and leaves the list
  list.ResumeAll();
  EXPECT_EQ(w1.done, 0);
  // No frame has run since ResumeAll, so the waiter was resumed inside that call.
  EXPECT_EQ(w2.done, 1);
  EXPECT_TRUE(list.empty());
}

// A stopped routine's frame goes back to the pool and the next routine of that size gets it, so a
// queue entry left behind by the stopped one would resume its successor a second time.
TEST_F(RoutineTest, StoppedFrameWaitLeavesNothingBehindForItsSuccessor) {
  // Stopped and replaced outside the frame walk.
  auto& v = SceneObject::Create("V").AddComponent<Runner>();
  RoutineHandle first = v.StartRoutine(v.Ticker());
  v.StopRoutine(first);
  v.StartRoutine(v.Ticker());
  EXPECT_EQ(v.ticks, 2);
  Frames(1);
  // The successor adds one tick. A leftover queue entry would resume it twice and give 4.
  EXPECT_EQ(v.ticks, 3);

  // Stopped and replaced from a routine earlier in the same walk; a routine that throws in that
  // walk is contained and the ones after it still run.
  struct Stopper : Component {
    Runner* victim = nullptr;
    RoutineHandle target;
    Routine StopAndReplace() {
      co_await NextFrame{};
      victim->StopRoutine(target);
      victim->StartRoutine(victim->Ticker());
    }
    Routine Fail() {
      co_await NextFrame{};
      throw std::runtime_error("walk broke");
    }
  };
  ExpectErrorLines();
  auto& s = SceneObject::Create("S").AddComponent<Stopper>();
  auto& w = SceneObject::Create("W").AddComponent<Runner>();
  auto& after = SceneObject::Create("After").AddComponent<Runner>();
  s.victim = &w;
  // Both Stopper routines start before the victim's, which puts them ahead of it in the frame
  // walk. `target` may still be unset here because StopAndReplace reads it only after its first
  // wait.
  s.StartRoutine(s.StopAndReplace());
  s.StartRoutine(s.Fail());
  s.target = w.StartRoutine(w.Ticker());
  after.StartRoutine(after.Ticker());
  Frames(1);
  EXPECT_EQ(w.ticks, 2);  // its first step, then the replacement's first step; no third
  // Its first step plus one resume: the exception thrown earlier in the walk did not keep it from
  // running.
  EXPECT_EQ(after.ticks, 2);
  EXPECT_EQ(log_.Texts(LogLevel::Error).size(), 1u);
  Frames(2);
  EXPECT_EQ(w.ticks, 4);
  EXPECT_EQ(after.ticks, 4);
  EXPECT_EQ(w.RunningRoutineCount(), 1u);
  // One Stopper routine ran to its end and the other threw; neither stays counted as running.
  EXPECT_EQ(s.RunningRoutineCount(), 0u);
}

TEST_F(RoutineTest, DestroyedWaitListResumesItsWaitersNextFrameUnlessStopped) {
  struct Waiter : Component {
    WaitList* list = nullptr;
    int done = 0;
    Routine Wait() {
      co_await list->Wait();
      ++done;
      // A second wait shows that a routine released by the list's destruction can go on waiting as
      // usual.
      co_await NextFrame{};
      ++done;
    }
  };
  // Held by pointer so that the list can be destroyed in the middle of the test. The waiters keep
  // a raw pointer to it, which their routine body does not use again after resuming.
  auto list = std::make_unique<WaitList>();
  std::vector<Waiter*> waiters;
  for (const char* name : {"A", "B", "C"}) {
    auto& w = SceneObject::Create(name).AddComponent<Waiter>();
    w.list = list.get();
    w.StartRoutine(w.Wait());
    waiters.push_back(&w);
  }
  list.reset();
  waiters[1]->StopAllRoutines();  // queued for the next frame by now, between the other two
  // Unlike ResumeAll, destroying the list resumes nobody on the spot; the waiters go on in the
  // next frame.
  EXPECT_EQ(waiters[0]->done, 0);
  Frames(1);
  EXPECT_EQ(waiters[0]->done, 1);
  // Removing the middle entry of three must leave the ones on either side queued.
  EXPECT_EQ(waiters[1]->done, 0);
  EXPECT_EQ(waiters[2]->done, 1);
  Frames(1);
  EXPECT_EQ(waiters[0]->done, 2);
  EXPECT_EQ(waiters[2]->done, 2);
}

}  // namespace
