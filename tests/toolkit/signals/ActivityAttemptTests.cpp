/*
 * Checks how Activity moves between inactive and active, and how Attempt decides whether to run
 * its listeners. A Rig wires counting listeners and switchable tryers to one Activity, Perform
 * turns an Op into a call, and a table compares the answer, final state, call counts and log
 * lines. The other tests cover time stamps, kept parameters, throwing callbacks and changes from
 * several threads. The two types combine several tryers differently: Activity stops asking at the
 * first no, while Attempt runs them all and takes the last answer.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Time.h"
#include "engine/scene/Engine.h"
#include "support/EngineFixture.h"
#include "toolkit/signals/Activity.h"
#include "toolkit/signals/Attempt.h"

namespace {

// One test compares whole log entries with this text, so it must match exactly. TryStart logs it
// when it has no tryer; TryStop without one fails silently.
constexpr const char* kNoTryerWarning =
    "[Activity] - You tried to start an activity which has no tryer (if no one checks if the activity "
    "can start, it won't start).";

class ActivityTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Frames(3);  // so that a stamped time differs from the initial 0
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs with the clock
    // at 0, where a stamp and no stamp look the same.
    ASSERT_GT(engine::Time::time(), 0.f);
  }
};

using AttemptTest = ActivityTest;

// One activity with counting listeners and switchable approvers.
struct Rig {
  Activity<> activity;
  int starts = 0;
  int stops = 0;
  int startAsked = 0;
  int stopAsked = 0;
  bool startAnswer = true;
  bool stopAnswer = true;

  // The callbacks capture this, so a Rig must stay where it was built; after a move or copy they
  // would still point at the old object.
  Rig() {
    activity.AddStartListener([this] { ++starts; });
    activity.AddStopListener([this] { ++stops; });
  }
  // startAnswer is read when the tryer is called, not when it is installed, so a test can flip it
  // between two calls.
  void WithStartTryer() {
    activity.SetStartTryer([this] {
      ++startAsked;
      return startAnswer;
    });
  }
  void WithStopTryer() {
    activity.SetStopTryer([this] {
      ++stopAsked;
      return stopAnswer;
    });
  }
};

enum class Op { ForceStart, ForceStartBypass, TryStart, TryStartBypass, TryStop, ForceStop };
enum class Tryers { None, Approving, Refusing };

// Runs one operation; the void ones answer true.
bool Perform(Rig& rig, Op op) {
  switch (op) {
    case Op::ForceStart:
      rig.activity.ForceStart();
      return true;
    case Op::ForceStartBypass:
      rig.activity.ForceStart(true);
      return true;
    case Op::TryStart:
      return rig.activity.TryStart();
    case Op::TryStartBypass:
      return rig.activity.TryStart(true);
    case Op::TryStop:
      return rig.activity.TryStop();
    case Op::ForceStop:
      rig.activity.ForceStop();
      return true;
  }
  return false;
}

// Without bypass, starting an active Activity does nothing: TryStart answers false even with an
// approving tryer, and ForceStart calls no listener. With bypass the start listeners run again,
// but TryStart still needs a yes. ForceStop needs no tryer, and stopping an inactive Activity
// calls no stop listener.
TEST_F(ActivityTest, TransitionTable) {
  struct Row {
    const char* name;
    bool startActive;
    Tryers tryers;  // both start and stop tryers
    Op op;
    // For the void operations this is the fixed true from Perform; whether they had an effect
    // shows only in the end state and the counts.
    bool result;
    bool endActive;
    int starts;
    int stops;
    size_t lines;
  };
  // clang-format off
  const Row rows[] = {
      {"ForceStart from inactive",    false, Tryers::None,      Op::ForceStart,       true,  true,  1, 0, 0},
      {"TryStart approved",           false, Tryers::Approving, Op::TryStart,         true,  true,  1, 0, 0},
      {"TryStart refused",            false, Tryers::Refusing,  Op::TryStart,         false, false, 0, 0, 0},
      {"TryStart without tryer",      false, Tryers::None,      Op::TryStart,         false, false, 0, 0, 1},
      {"ForceStart on active",        true,  Tryers::None,      Op::ForceStart,       true,  true,  0, 0, 0},
      {"ForceStart bypass on active", true,  Tryers::None,      Op::ForceStartBypass, true,  true,  1, 0, 0},
      {"TryStart on active",          true,  Tryers::Approving, Op::TryStart,         false, true,  0, 0, 0},
      {"TryStart bypass on active",   true,  Tryers::Approving, Op::TryStartBypass,   true,  true,  1, 0, 0},
      {"TryStart bypass refused",     true,  Tryers::Refusing,  Op::TryStartBypass,   false, true,  0, 0, 0},
      {"TryStop approved",            true,  Tryers::Approving, Op::TryStop,          true,  false, 0, 1, 0},
      {"TryStop refused",             true,  Tryers::Refusing,  Op::TryStop,          false, true,  0, 0, 0},
      {"TryStop without tryer",       true,  Tryers::None,      Op::TryStop,          false, true,  0, 0, 0},
      {"ForceStop on active",         true,  Tryers::None,      Op::ForceStop,        true,  false, 0, 1, 0},
      {"TryStop on inactive",         false, Tryers::Approving, Op::TryStop,          false, false, 0, 0, 0},
      {"ForceStop on inactive",       false, Tryers::None,      Op::ForceStop,        true,  false, 0, 0, 0},
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Rig rig;
    // ForceStart needs no approval, so it can set the starting state before tryers exist. It also
    // counts one start, which the reset below takes back.
    if (row.startActive) rig.activity.ForceStart();
    rig.starts = 0;
    if (row.tryers != Tryers::None) {
      rig.WithStartTryer();
      rig.WithStopTryer();
      rig.startAnswer = rig.stopAnswer = row.tryers == Tryers::Approving;
    }
    // Drops whatever setup logged, so that lines covers the tested operation alone.
    log_.Clear();
    EXPECT_EQ(Perform(rig, row.op), row.result);
    EXPECT_EQ(rig.activity.IsActive(), row.endActive);
    EXPECT_EQ(rig.starts, row.starts);
    EXPECT_EQ(rig.stops, row.stops);
    EXPECT_EQ(log_.Count(), row.lines);
  }
}

TEST_F(ActivityTest, TryStartWithoutTryerWarns) {
  Activity<> plain;
  Activity<int> withParameter;
  EXPECT_FALSE(plain.TryStart());
  EXPECT_FALSE(withParameter.TryStart(4));
  EXPECT_FALSE(plain.IsActive());
  EXPECT_FALSE(withParameter.IsActive());
  // The parameter stays at its initial 0, not 4: a failed start does not store its argument.
  EXPECT_EQ(withParameter.Parameter(), 0);
  ASSERT_EQ(log_.Texts(engine::LogLevel::Warning),
            (std::vector<std::string>{kNoTryerWarning, kNoTryerWarning}));
}

TEST_F(ActivityTest, ApproversAreAskedOneByOneUntilTheFirstNo) {
  Activity<> activity;
  std::vector<std::string> asked;
  engine::ListenerList<bool()> approvers;
  approvers.Add([&] {
    asked.push_back("first");
    return false;
  });
  approvers.Add([&] {
    asked.push_back("second");
    return true;
  });
  // With the no in front, the yes behind it is not asked. Under Attempt's rule, where the last
  // answer counts, the same list would have allowed the start.
  activity.SetStartTryer(approvers);
  EXPECT_FALSE(activity.TryStart());
  EXPECT_EQ(asked, std::vector<std::string>{"first"});
  EXPECT_FALSE(activity.IsActive());

  // Replacing the list as a whole: every approver must agree, and with no start listeners the
  // start time stays where it was.
  engine::ListenerList<bool()> agreeing;
  agreeing.Add([&] {
    asked.push_back("a");
    return true;
  });
  agreeing.Add([&] {
    asked.push_back("b");
    return true;
  });
  activity.SetStartTryer(agreeing);
  asked.clear();
  EXPECT_TRUE(activity.TryStart());
  EXPECT_EQ(asked, (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(activity.IsActive());
  EXPECT_EQ(activity.LastStartTime(), 0.f);

  // Giving nothing empties the list again.
  activity.ForceStop();
  activity.SetStartTryer(TryerDelegate());
  EXPECT_FALSE(activity.TryStart());
  EXPECT_TRUE(log_.Contains(engine::LogLevel::Warning, kNoTryerWarning));
}

// Follows the counts of asking and starting: the first try gives 1 and 1, the plain repeat changes
// neither, the bypass gives 2 and 2, and the refused bypass leaves starts at 2. A refused restart
// does not end the run already going.
TEST_F(ActivityTest, BypassAsksApproversAndStartsAgain) {
  Rig rig;
  rig.WithStartTryer();
  ASSERT_TRUE(rig.activity.TryStart());
  EXPECT_FALSE(rig.activity.TryStart(false));
  EXPECT_EQ(rig.startAsked, 1);  // not asked while active without bypass
  EXPECT_TRUE(rig.activity.TryStart(true));
  EXPECT_EQ(rig.startAsked, 2);
  EXPECT_EQ(rig.starts, 2);
  rig.startAnswer = false;
  EXPECT_FALSE(rig.activity.TryStart(true));
  EXPECT_EQ(rig.starts, 2);
  EXPECT_TRUE(rig.activity.IsActive());
}

TEST_F(ActivityTest, ListenersSeeTheNewStateAndTimesAreStamped) {
  Activity<> activity;
  std::vector<bool> seen;
  // Reading IsActive inside the listeners shows that the state switches before they run: true on
  // start, false on stop.
  activity.AddStartListener([&] { seen.push_back(activity.IsActive()); });
  activity.AddStopListener([&] { seen.push_back(activity.IsActive()); });
  activity.ForceStart();
  // No frame passes between the start and this read, so the exact float comparison below holds.
  const float started = engine::Time::time();
  Frames(5);
  activity.ForceStop();
  EXPECT_EQ(seen, (std::vector<bool>{true, false}));
  EXPECT_EQ(activity.LastStartTime(), started);
  EXPECT_EQ(activity.LastEndTime(), engine::Time::time());
  EXPECT_GT(activity.LastEndTime(), activity.LastStartTime());

  // A stop without stop listeners leaves LastEndTime alone.
  Activity<> quiet;
  quiet.AddStartListener([] {});
  quiet.ForceStart();
  quiet.ForceStop();
  EXPECT_EQ(quiet.LastEndTime(), 0.f);
  EXPECT_GT(quiet.LastStartTime(), 0.f);
}

// The exception reveals the order inside ForceStart: active first, then the listeners, then the
// time stamp. A throw in the first listener skips the second one and the stamp, and nothing rolls
// the state back. An approver is asked before all this, so when it throws the Activity stays
// inactive.
TEST_F(ActivityTest, FailingStartListenerLeavesTheActivityActiveWithoutATime) {
  Activity<> activity;
  int later = 0;
  activity.AddStartListener([] { throw std::runtime_error("listener failed"); });
  activity.AddStartListener([&] { ++later; });
  EXPECT_THROW(activity.ForceStart(), std::runtime_error);
  EXPECT_TRUE(activity.IsActive());
  EXPECT_EQ(activity.LastStartTime(), 0.f);
  EXPECT_EQ(later, 0);

  Activity<> approved;
  approved.SetStartTryer([]() -> bool { throw std::runtime_error("approver failed"); });
  EXPECT_THROW(approved.TryStart(), std::runtime_error);
  EXPECT_FALSE(approved.IsActive());
}

TEST_F(ActivityTest, ListenerAddedTwiceRunsTwiceAndIsRemovedOnceAtATime) {
  Activity<> activity;
  int calls = 0;
  // Held in a variable because removal looks for an equal entry, and a separately written lambda
  // is a different listener.
  engine::Delegate<void()> listener = [&] { ++calls; };
  activity.AddStopListener(listener);
  activity.AddStopListener(listener);
  activity.ForceStart();
  activity.ForceStop();
  EXPECT_EQ(calls, 2);
  activity.RemoveStopListener(listener);
  activity.RemoveStopListener(engine::Delegate<void()>([] {}));  // absent: nothing changes
  activity.ForceStart();
  activity.ForceStop();
  EXPECT_EQ(calls, 3);
  activity.RemoveStopListener(listener);
  activity.ForceStart();
  activity.ForceStop();
  EXPECT_EQ(calls, 3);
  // The last stop had no listener and stamped nothing; the earlier stamps still match because no
  // frame has run in this test.
  EXPECT_EQ(activity.LastEndTime(), engine::Time::time());
}

TEST_F(ActivityTest, ParameterIsKeptByRefusalsAndStopsAndGivenToApprovers) {
  Activity<std::string> activity;
  std::vector<std::string> startAsked;
  std::vector<std::string> stopAsked;
  bool allowStart = true;
  activity.SetStartTryer([&](std::string p) {
    startAsked.push_back(p);
    return allowStart;
  });
  activity.SetStopTryer([&](std::string p) {
    stopAsked.push_back(p);
    return true;
  });

  ASSERT_TRUE(activity.TryStart("run"));
  EXPECT_EQ(activity.Parameter(), "run");
  EXPECT_FALSE(activity.TryStart("again"));  // active: no bypass, approvers not asked
  activity.ForceStart("forced");             // ignored while active
  EXPECT_EQ(activity.Parameter(), "run");
  // TryStop takes no argument; the stop approver is given the parameter kept from the start.
  ASSERT_TRUE(activity.TryStop());
  EXPECT_EQ(stopAsked, std::vector<std::string>{"run"});
  EXPECT_EQ(activity.Parameter(), "run");

  allowStart = false;
  EXPECT_FALSE(activity.TryStart("refused"));
  EXPECT_EQ(activity.Parameter(), "run");
  EXPECT_EQ(startAsked, (std::vector<std::string>{"run", "refused"}));

  // The Activity is inactive again, so this call is not ignored and replaces the parameter that
  // outlived both the stop and the refusal.
  activity.ForceStart("forced");
  EXPECT_TRUE(activity.IsActive());
  EXPECT_EQ(activity.Parameter(), "forced");
}

// Registrations from several threads at once must all land.
TEST_F(ActivityTest, ListenerRegistrationFromManyThreadsLosesNothing) {
  Activity<int> activity;
  constexpr int kThreads = 8;
  constexpr int kPerThread = 150;
  std::atomic<int> calls{0};
  std::vector<engine::Delegate<void()>> removed;
  // Each listener due for removal adds 1000000, far more than the 1200 that the kept ones add
  // together, so the total tells a lost removal from a lost addition. Even with all of them still
  // present the sum is about 1.2 billion, which fits a 32-bit int.
  for (int i = 0; i < kThreads * kPerThread; ++i) removed.emplace_back([&calls] { calls += 1000000; });
  for (const auto& listener : removed) activity.AddStopListener(listener);

  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // t is copied because the loop changes it while the thread runs. Thread t removes slots t *
    // 150 to t * 150 + 149, for example 300 to 449 for thread 2, so no two threads share a slot.
    threads.emplace_back([&, t] {
      for (int i = 0; i < kPerThread; ++i) {
        activity.AddStopListener([&calls] { calls += 1; });
        activity.RemoveStopListener(removed[static_cast<size_t>(t * kPerThread + i)]);
      }
    });
  }
  for (auto& thread : threads) thread.join();

  activity.ForceStart(1);
  activity.ForceStop();
  EXPECT_EQ(calls.load(), kThreads * kPerThread);
}

// Starting and stopping while other threads add and remove listeners: every start calls a whole
// list, the listener that stays in it runs once per start, an owned one until its owner goes (its
// entry is then dropped while the other threads go on changing the list), and nothing races (the
// thread sanitizer preset runs this).
class OwnerOfListener : public engine::Component {};

TEST_F(ActivityTest, StartsWhileOtherThreadsChangeTheListeners) {
  Activity<int> activity;
  std::atomic<int> calls{0}, ownedCalls{0};
  activity.AddStartListener([&calls] { calls.fetch_add(1); });
  OwnerOfListener& owner = engine::SceneObject::Create("Owner").AddComponent<OwnerOfListener>();
  activity.AddStartListener(owner, [&ownedCalls] { ownedCalls.fetch_add(1); });
  std::atomic<bool> done{false};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      // The churned listener counts nothing, so both totals stay exact however the threads
      // interleave.
      const engine::Delegate<void()> churn([] {});
      while (!done.load()) {
        activity.AddStartListener(churn);
        activity.RemoveStartListener(churn);
      }
    });
  }
  constexpr int kStarts = 2000;
  for (int i = 0; i < kStarts; ++i) {
    if (i == kStarts / 2) {
      // Happens before the start with i = 1000, so the owned listener hears starts 0 to 999, which
      // is 1000 calls. The frame lets the destruction take effect before the next start.
      engine::Destroy(owner.sceneObject());
      Frames(1);
    }
    activity.ForceStart(i);
    // Without the stop, the next ForceStart would find the Activity active and call no listener.
    activity.ForceStop();
  }
  // Must come before the joins, as the threads loop until they see it. Nothing between their
  // creation and the joins may return early, because destroying a joinable std::thread ends the
  // program.
  done = true;
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(calls.load(), kStarts);
  EXPECT_EQ(ownedCalls.load(), kStarts / 2);
}

// A yes without listeners still returns true but leaves the execution time at 0, and an empty
// tryer list refuses.
TEST_F(AttemptTest, Table) {
  struct Row {
    const char* name;
    std::vector<bool> answers;  // one tryer entry per answer; empty: no tryer
    bool withListener;
    bool result;
    bool listenerCalled;
  };
  const Row rows[] = {
      {"no tryer", {}, true, false, false},
      {"last answer counts (no, yes)", {false, true}, true, true, true},
      {"last answer counts (yes, no)", {true, false}, true, false, false},
      {"yes without listeners", {true}, false, true, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Attempt<> attempt;
    int asked = 0;
    int heard = 0;
    engine::ListenerList<bool()> tryer;
    // answer is copied into each entry, since the loop variable is gone when Try runs; asked is
    // shared to count the entries that ran.
    for (bool answer : row.answers)
      tryer.Add([&asked, answer] {
        ++asked;
        return answer;
      });
    attempt.SetTryer(tryer);
    if (row.withListener) attempt.AddListener([&] { ++heard; });
    EXPECT_EQ(attempt.Try(), row.result);
    EXPECT_EQ(asked, static_cast<int>(row.answers.size()));  // every entry runs
    EXPECT_EQ(heard, row.listenerCalled ? 1 : 0);
    EXPECT_EQ(attempt.LastExecutionTime(), row.listenerCalled ? engine::Time::time() : 0.f);
  }
  // Holds for the whole table, including the row without a tryer: Attempt refuses without the
  // warning that Activity logs.
  EXPECT_EQ(log_.Count(), 0u);
}

TEST_F(AttemptTest, GenericAttemptsPassTheirArgumentsAlong) {
  Attempt<int, std::string> attempt;
  std::vector<std::string> seen;
  attempt.SetTryer([&](int n, std::string s) {
    seen.push_back("try " + std::to_string(n) + s);
    return n > 0;
  });
  engine::Delegate<void(int, std::string)> listener = [&](int n, std::string s) {
    seen.push_back("heard " + std::to_string(n) + s);
  };
  attempt.AddListener(listener);
  attempt.AddListener(listener);
  // Two equal entries hear the call twice. The refused call with 0 reaches only the tryer, and
  // after one removal a single entry is left.
  EXPECT_TRUE(attempt.Try(2, "x"));
  EXPECT_FALSE(attempt.Try(0, "y"));
  attempt.RemoveListener(listener);
  EXPECT_TRUE(attempt.Try(3, "z"));
  EXPECT_EQ(seen,
            (std::vector<std::string>{"try 2x", "heard 2x", "heard 2x", "try 0y", "try 3z", "heard 3z"}));

  Attempt<float> single;
  EXPECT_FALSE(single.Try(1.f));  // no tryer
  single.SetTryer([](float f) { return f > 0.5f; });
  EXPECT_TRUE(single.Try(1.f));
  EXPECT_EQ(single.LastExecutionTime(), 0.f);  // no listeners
}

}  // namespace
