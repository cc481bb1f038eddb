// Listeners added with an owner end with it: skipped once it is destroyed, then dropped.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/ListenerList.h"
#include "engine/scene/Engine.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

class Listener : public Component {};
using ListenerOwnerTest = testsupport::EngineTest;

TEST_F(ListenerOwnerTest, AListenerEndsWithItsOwnerAndDropsItsCaptures) {
  Listener& owner = SceneObject::Create("Owner").AddComponent<Listener>();
  std::vector<std::string> calls;
  auto token = std::make_shared<int>(0);  // held by the owned listener's capture
  ListenerList<void(int)> list;
  list.Add(owner, [&calls, token](int v) { calls.push_back("owned " + std::to_string(v)); });
  list.Add([&calls](int v) { calls.push_back("free " + std::to_string(v)); });
  list.Invoke(1);
  EXPECT_EQ(list.Count(), 2u);

  Destroy(owner.sceneObject());
  list.Invoke(2);  // the owner lives until the end of the frame
  Frames(1);
  list.Invoke(3);
  EXPECT_EQ(calls, (std::vector<std::string>{"owned 1", "free 1", "owned 2", "free 2", "free 3"}));
  EXPECT_EQ(list.Count(), 1u);
  EXPECT_EQ(token.use_count(), 1) << "the dead owner's entry and its captures are gone";
}

TEST_F(ListenerOwnerTest, AnOwnerDestroyedDuringACallIsSkippedInThatCall) {
  // Snapshot rule and owners together: the call goes on over the list as it was, but never into a
  // listener whose owner an earlier listener destroyed.
  Listener& owner = SceneObject::Create("Owner").AddComponent<Listener>();
  Event<> event;
  int ownedCalls = 0, after = 0;
  Ref<SceneObject> doomed(&owner.sceneObject());
  event.AddListener([doomed] { DestroyImmediate(doomed.get()); });
  event.AddListener(owner, [&] { ownedCalls++; });
  event.AddListener([&] { after++; });
  event.Invoke();
  event.Invoke();
  EXPECT_EQ(ownedCalls, 0);
  EXPECT_EQ(after, 2);
  EXPECT_EQ(event.listenerCount(), 2u);
}

TEST_F(ListenerOwnerTest, ALambdaIsRemovedOnlyThroughTheDelegateItWasAddedWith) {
  Listener& owner = SceneObject::Create("Owner").AddComponent<Listener>();
  int calls = 0;
  auto lambda = [&calls] { calls++; };
  Delegate<void()> kept = lambda;
  Event<> event;
  event.AddListener(owner, kept);
  event.RemoveListener(Delegate<void()>(lambda));  // a new wrapping: a different listener
  event.Invoke();
  EXPECT_EQ(calls, 1);
  event.RemoveListener(kept);
  event.Invoke();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(event.listenerCount(), 0u);
}

}  // namespace
