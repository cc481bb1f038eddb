// Every signal type takes listeners with an owner, and stops calling them once the owner is gone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/Engine.h"
#include "support/EngineFixture.h"
#include "toolkit/signals/Activity.h"
#include "toolkit/signals/Attempt.h"
#include "toolkit/signals/Message.h"
#include "toolkit/signals/Value.h"

namespace {

// An empty component is enough, since it serves only as the owner whose end silences the
// listeners.
class Listener : public engine::Component {};
using SignalOwnerTest = testsupport::EngineTest;

TEST_F(SignalOwnerTest, OwnedListenersOfEverySignalEndWithTheirOwner) {
  Listener& owner = engine::SceneObject::Create("Owner").AddComponent<Listener>();
  std::vector<std::string> heard;
  // The text is copied into the returned lambda, because the parameter is gone by the time a
  // signal calls it.
  auto hear = [&heard](std::string what) { return [&heard, what] { heard.push_back(what); }; };

  Message<> message;
  Message<int> valued;
  Value<int> value;
  Activity<> activity;
  Attempt<> attempt;
  attempt.SetTryer([] { return true; });
  message.AddListener(owner, hear("message"));
  valued.AddListener(owner, [&heard](int) { heard.push_back("valued"); });
  value.AddChangeListener(owner, [&heard](int) { heard.push_back("value"); });
  activity.AddStartListener(owner, hear("start"));
  activity.AddStopListener(owner, hear("stop"));
  attempt.AddListener(owner, hear("attempt"));
  activity.AddStartListener(hear("free start"));  // no owner: stays

  // round must differ between calls: value starts at 0 and is silent on an equal Set, so 1 and 2
  // both count as changes. The stop leaves the Activity ready for the next ForceStart.
  auto sendAll = [&](int round) {
    message.Send();
    valued.Send(round);
    value.Set(round);
    activity.ForceStart();
    activity.ForceStop();
    attempt.Try();
  };
  sendAll(1);
  EXPECT_EQ(heard, (std::vector<std::string>{"message", "valued", "value", "start", "free start", "stop", "attempt"}));

  const float sentAt = message.LastCallTime();
  engine::Destroy(owner.sceneObject());
  // The frame lets the destruction take effect and moves the clock, so a new stamp would differ
  // from sentAt.
  Frames(1);
  heard.clear();
  sendAll(2);
  EXPECT_EQ(heard, std::vector<std::string>{"free start"});
  EXPECT_EQ(message.LastCallTime(), sentAt) << "a message whose only receiver is gone has no receiver";
}

}  // namespace
