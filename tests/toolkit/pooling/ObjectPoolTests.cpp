/*
 * Follows pooled objects through construction, hand-out, return, reuse, shrinking and timed
 * return. A hand-out takes the last available object, else makes one from the pool's template copy
 * while below the maximum size, else reuses the first object in use. Shrinking happens when Tick
 * is called as game time passes, while a finite release delay puts an entry in the
 * PoolingManager's queue, which the frames work off. The tests watch the two object lists, the
 * event counts and the exact log lines; those that provoke errors call ExpectErrorLines first.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "toolkit/pooling/PoolingFixture.h"

namespace pooling_test {
namespace {

using engine::LogLevel;
using engine::SceneObject;
using engine::Vector3;
using ::testing::ElementsAre;

// Logged when a pool that was built without a live template is used.
constexpr const char* kUnusable = "This pool can not be used, it's not initialized properly!";
// Logged for a handle bound to another id and for one that was never bound.
constexpr const char* kNotHere = "You want to put an object back in this pool, but it doesn't belong here!!";

using ObjectPoolTest = PoolingTest;

// A maximum of 1 below the minimum of 3 is raised to 3, so the pool starts full with three
// available objects.
TEST_F(ObjectPoolTest, ConstructionRaisesMaxToMinAndPreMakesInactiveCopiesOfAnInactiveTemplateCopy) {
  auto pool = MakePool(3, 1);

  EXPECT_TRUE(pool->Initialized());
  EXPECT_EQ(pool->Id(), "pool");
  EXPECT_EQ(pool->MinSize(), 3);
  EXPECT_EQ(pool->MaxSize(), 3);
  EXPECT_EQ(pool->CurrentSize(), 3);
  EXPECT_TRUE(pool->InUseObjects().empty());
  ASSERT_EQ(pool->AvailableObjects().size(), 3u);
  for (const Handle& obj : pool->AvailableObjects()) {
    EXPECT_FALSE(obj->sceneObject->activeSelf());
    EXPECT_EQ(obj->transform().parent(), holder);
    EXPECT_EQ(obj->PoolId(), "pool");
    EXPECT_EQ(obj->sceneObject->name(), "Bag");
    EXPECT_EQ(obj->transform().childCount(), 1u);
  }
  SceneObject* copy = pool->Template();
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, templ);
  EXPECT_FALSE(copy->activeSelf());
  EXPECT_EQ(copy->transform().parent(), holder);
  // Only the pool's copy is switched off; the caller's template stays as it was.
  EXPECT_TRUE(templ->activeSelf());
  // Three pooled objects and the template copy.
  EXPECT_EQ(holder->childCount(), 4u);
  EXPECT_EQ(log_.Count(), 0u);
}

TEST_F(ObjectPoolTest, HandsOutTheLastMadeFirstAndTakesReturnsBackLastInFirstOut) {
  auto pool = MakePool(3, 3);
  // This copy of the list keeps the creation order, as the pool's own list shrinks with each
  // hand-out. Objects are taken from its end, so made[2] goes first.
  const std::vector<Handle> made = pool->AvailableObjects();  // in order of creation

  Handle a = pool->GetObject(), b = pool->GetObject(), c = pool->GetObject();
  EXPECT_EQ(a, made[2]);
  EXPECT_EQ(b, made[1]);
  EXPECT_EQ(c, made[0]);
  EXPECT_THAT(pool->InUseObjects(), ElementsAre(a, b, c));
  EXPECT_TRUE(pool->AvailableObjects().empty());
  EXPECT_TRUE(b->sceneObject->activeSelf());
  EXPECT_EQ(b->transform().parent(), holder);  // placing is the caller's business

  b->transform().SetParent(nullptr);
  b->transform().SetPosition({4.f, 5.f, 6.f});
  // Counting starts after b's first hand-out, so the single use found below comes from the second
  // one.
  EventCounts& counts = Watch(b);
  EXPECT_TRUE(pool->TryPoolObject(b));
  EXPECT_EQ(counts.releases, 1);
  EXPECT_FALSE(b->sceneObject->activeSelf());
  EXPECT_EQ(b->transform().parent(), holder);
  // The return moves b back under the holder but keeps its world position.
  EXPECT_TRUE(Vector3::Approximately(b->transform().position(), {4.f, 5.f, 6.f}));
  EXPECT_THAT(pool->InUseObjects(), ElementsAre(a, c));

  EXPECT_EQ(pool->GetObject(), b);
  EXPECT_EQ(counts.uses, 1);
  EXPECT_EQ(pool->CurrentSize(), 3);
}

// With a minimum of 0 nothing is made in advance. Each hand-out that finds no available object
// makes one while the size is below the maximum.
TEST_F(ObjectPoolTest, MakesObjectsOnDemandUpToMaxSize) {
  auto pool = MakePool(0, 2);
  EXPECT_EQ(pool->CurrentSize(), 0);
  EXPECT_EQ(holder->childCount(), 1u);  // the template copy alone

  Handle a = pool->GetObject();
  EXPECT_EQ(pool->CurrentSize(), 1);
  Handle b = pool->GetObject();
  EXPECT_EQ(pool->CurrentSize(), 2);
  ASSERT_TRUE(a && b);
  EXPECT_NE(a, b);
  EXPECT_TRUE(a->sceneObject->activeSelf());
  EXPECT_EQ(b->PoolId(), "pool");
  EXPECT_EQ(holder->childCount(), 3u);
}

TEST_F(ObjectPoolTest, ReturnsInAnyOrderKeepTheRestInHandOutOrder) {
  // Returned first-out-first-back, mixed with hand-outs and with one from the middle, up to the cap
  // and its reuse: the list stays in hand-out order.
  auto pool = MakePool(0, 4);
  Handle a = pool->GetObject(), b = pool->GetObject(), c = pool->GetObject();
  EXPECT_TRUE(pool->TryPoolObject(a));
  // An available object is preferred to making a new one, although the pool has room for a fourth.
  Handle d = pool->GetObject();  // a again
  EXPECT_EQ(d, a);
  EXPECT_TRUE(pool->TryPoolObject(b));
  EXPECT_THAT(pool->InUseObjects(), ElementsAre(c, d));
  // e is b handed out again, and f is a new object, which brings the pool to its maximum of four.
  Handle e = pool->GetObject(), f = pool->GetObject();
  EXPECT_THAT(pool->InUseObjects(), ElementsAre(c, d, e, f));
  EXPECT_EQ(pool->GetObject(), c);  // at the cap: the first in use, moved to the end
  // Reuse swaps the first entry with the last: c, d, e, f becomes f, d, e, c. The entries between
  // them keep their places.
  EXPECT_THAT(pool->InUseObjects(), ElementsAre(f, d, e, c));
  EXPECT_TRUE(pool->TryPoolObject(d));
  EXPECT_TRUE(pool->TryPoolObject(f));
  EXPECT_FALSE(pool->TryPoolObject(f));  // back already
  EXPECT_THAT(pool->InUseObjects(), ElementsAre(e, c));
  EXPECT_TRUE(pool->TryPoolObject(e));
  EXPECT_TRUE(pool->TryPoolObject(c));
  EXPECT_TRUE(pool->InUseObjects().empty());
  EXPECT_EQ(pool->AvailableObjects().size(), 4u);
  // Returns went d, f, e, c, so c lies at the end of the available list and comes out first.
  EXPECT_EQ(pool->GetObject(), c);  // the last one back
  EXPECT_THAT(pool->InUseObjects(), ElementsAre(c));
}

// Each reuse swaps the first and last entries in use, so a and c take turns while b stays in the
// middle: a, b, c becomes c, b, a and then a, b, c again.
TEST_F(ObjectPoolTest, AtTheCapReusesTheFirstInUseObjectWithoutReturningIt) {
  auto pool = MakePool(0, 3);
  Handle a = pool->GetObject(), b = pool->GetObject(), c = pool->GetObject();
  EventCounts& countsA = Watch(a);
  EventCounts& countsB = Watch(b);
  EventCounts& countsC = Watch(c);
  a->transform().SetParent(nullptr);
  a->transform().SetPosition({7.f, 0.f, 0.f});

  EXPECT_EQ(pool->GetObject(), a);
  EXPECT_THAT(pool->InUseObjects(), ElementsAre(c, b, a));
  EXPECT_EQ(pool->GetObject(), c);
  EXPECT_THAT(pool->InUseObjects(), ElementsAre(a, b, c));
  EXPECT_EQ(pool->GetObject(), a);
  EXPECT_EQ(pool->GetObject(), c);

  EXPECT_EQ(countsA.uses, 2);
  EXPECT_EQ(countsC.uses, 2);
  EXPECT_EQ(countsB.uses, 0);  // not handed out again until returned
  // Reuse raises the use event without a release event, so a user who loses an object this way
  // gets no release call.
  EXPECT_EQ(countsA.releases + countsB.releases + countsC.releases, 0);
  // Not moved back under the pool's parent either.
  EXPECT_EQ(a->transform().parent(), nullptr);
  EXPECT_TRUE(Vector3::Approximately(a->transform().position(), {7.f, 0.f, 0.f}));
  EXPECT_EQ(pool->CurrentSize(), 3);

  // Once b is back it is available, and an available object is taken before any in use is reused,
  // even at the maximum size.
  EXPECT_TRUE(pool->TryPoolObject(b));
  EXPECT_EQ(pool->GetObject(), b);
}

TEST_F(ObjectPoolTest, RefusesNothingAndObjectsThatDoNotBelongHereAndChangesNothing) {
  ExpectErrorLines();
  auto pool = MakePool(2, 2);
  // One object in use and one available, so a refusal that altered either list would show.
  Handle mine = pool->GetObject();
  auto other = MakePool(1, 1, false, kNeverRelease, "other");
  Handle bound = std::make_shared<PoolableObject>(&SceneObject::Create("Bound"));
  bound->Init("pool ");  // ordinal comparison: a trailing space is another id
  struct Case {
    const char* what;
    Handle obj;
    const char* error;
  } cases[] = {
      {"nothing", nullptr, "The object you want to pool is null!!"},
      {"another pool's object", other->GetObject(), kNotHere},
      {"a handle never bound", std::make_shared<PoolableObject>(&SceneObject::Create("Loose")), kNotHere},
      {"a handle bound to a near id", bound, kNotHere},
  };
  // Each refusal must return false, log exactly one error and leave both lists alone.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    log_.Clear();
    EXPECT_FALSE(pool->TryPoolObject(c.obj));
    EXPECT_EQ(log_.Texts(LogLevel::Error), std::vector<std::string>{c.error});
    EXPECT_THAT(pool->InUseObjects(), ElementsAre(mine));
    EXPECT_EQ(pool->AvailableObjects().size(), 1u);
  }

  // An unbound handle has the empty text as id, yet a pool with the empty id still refuses it.
  auto unnamed = MakePool(0, 1, false, kNeverRelease, "");
  log_.Clear();
  EXPECT_FALSE(unnamed->TryPoolObject(std::make_shared<PoolableObject>(&SceneObject::Create("Loose"))));
  EXPECT_EQ(log_.Texts(LogLevel::Error), std::vector<std::string>{kNotHere});
}

// After the first return the handle still carries this pool's id but is no longer in use. The
// second return therefore gives false without an error and without another release event.
TEST_F(ObjectPoolTest, ASecondReturnIsRefusedQuietlyAndTheObjectIsNeverAvailableTwice) {
  auto pool = MakePool(1, 1);
  Handle a = pool->GetObject();
  EventCounts& counts = Watch(a);
  ASSERT_TRUE(pool->TryPoolObject(a));
  // Misuse that a second return must not undo: the available object is switched on and moved out.
  a->sceneObject->SetActive(true);
  a->transform().SetParent(nullptr);
  log_.Clear();

  EXPECT_FALSE(pool->TryPoolObject(a));
  EXPECT_EQ(log_.Count(), 0u);
  EXPECT_EQ(counts.releases, 1);
  EXPECT_EQ(pool->AvailableObjects(), std::vector<Handle>{a});
  // The refusal comes before anything is done to the object, so it is neither switched off nor
  // moved back under the holder.
  EXPECT_TRUE(a->sceneObject->activeSelf());
  EXPECT_EQ(a->transform().parent(), nullptr);

  EXPECT_EQ(pool->GetObject(), a);
  // One hand-out empties the list, so the second return did not add the handle twice.
  EXPECT_TRUE(pool->AvailableObjects().empty());
  EXPECT_EQ(pool->CurrentSize(), 1);
}

TEST_F(ObjectPoolTest, AMissingTemplateLeavesThePoolUnusableForGood) {
  ExpectErrorLines();
  SceneObject& doomed = SceneObject::Create("Doomed");
  engine::Ref<SceneObject> destroyed = &doomed;
  engine::DestroyImmediate(&doomed);
  // A properly bound handle from a working pool, so that its refusal below can't be blamed on the
  // handle.
  Handle someObject = MakePool(1, 1)->GetObject();
  const size_t holderChildren = holder->childCount();

  struct Case {
    const char* what;
    engine::Ref<SceneObject> templ;
  } cases[] = {{"absent", {}}, {"destroyed", destroyed}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    log_.Clear();
    // Auto-shrink and a finite delay are both on, so a pool that wrongly went on working could
    // shrink or queue something.
    auto pool = std::make_shared<ObjectPool>("broken", c.templ, 2, 4, true, 1.f, holder);
    EXPECT_EQ(log_.Texts(LogLevel::Error),
              std::vector<std::string>{"You want to create an object pool for an object that is null!!"});
    EXPECT_FALSE(pool->Initialized());
    EXPECT_EQ(pool->Template(), nullptr);
    EXPECT_EQ(pool->CurrentSize(), 0);
    EXPECT_EQ(holder->childCount(), holderChildren);

    log_.Clear();
    EXPECT_EQ(pool->GetObject(), nullptr);
    EXPECT_FALSE(pool->TryPoolObject(someObject));
    EXPECT_FALSE(pool->TryPoolObject(nullptr));
    pool->Tick();
    // All the lines are the same, so even the null handle doesn't get its usual message from an
    // unusable pool.
    EXPECT_EQ(log_.Texts(LogLevel::Error), (std::vector<std::string>{kUnusable, kUnusable, kUnusable}));
    EXPECT_EQ(engine::FindObjectOfType<PoolingManager>(), nullptr);  // nothing queued
  }
}

// A second Init logs an error and leaves the first id in place, so a handle can't move to another
// pool. Before the first Init the id is the empty text.
TEST_F(ObjectPoolTest, InitBindsAHandleOnce) {
  ExpectErrorLines();
  PoolableObject obj(&SceneObject::Create("Loose"));
  EXPECT_FALSE(obj.IsInitialized());
  EXPECT_EQ(obj.PoolId(), "");
  obj.Init("first");
  obj.Init("second");
  EXPECT_EQ(obj.PoolId(), "first");
  EXPECT_TRUE(obj.IsInitialized());
  EXPECT_EQ(log_.Texts(LogLevel::Error),
            std::vector<std::string>{
                "You are attempting to initialize a poolable object, but it's already initialized!!"});
}

// The error is only a report: the pool goes on with a minimum of 0, keeps its maximum of 2 and
// makes objects on demand.
TEST_F(ObjectPoolTest, ANegativeMinSizeIsUsedAsZero) {
  ExpectErrorLines();
  auto pool = MakePool(-3, 2);
  EXPECT_EQ(log_.Texts(LogLevel::Error),
            std::vector<std::string>{
                "The minimum size of an object pool can not be negative, 0 is used instead!!"});
  EXPECT_TRUE(pool->Initialized());
  EXPECT_EQ(pool->MinSize(), 0);
  EXPECT_EQ(pool->MaxSize(), 2);
  EXPECT_EQ(pool->CurrentSize(), 0);
  EXPECT_TRUE(pool->AvailableObjects().empty());
  EXPECT_NE(pool->GetObject(), nullptr);
}

// ---- shrinking ----

class ObjectPoolShrinkTest : public PoolingTest {
 protected:
  static constexpr float kFrame = 0.25f;  // exact in binary, so the frame times are exact too

  // A pool with `minSize` 2 and five available objects, returned at time 0 in hand-out order.
  std::shared_ptr<ObjectPool> MakeFullPool(bool autoShrink) {
    // The pool starts with two objects, and taking five at once forces three more. It has to hold
    // more than its minimum before it can shrink.
    auto pool = MakePool(2, 5, autoShrink);
    std::vector<Handle> out;
    for (int i = 0; i < 5; ++i) out.push_back(pool->GetObject());
    for (const Handle& obj : out) pool->TryPoolObject(obj);
    return pool;
  }

  // Steps frames until `until`, calling Tick after each (as an owner would), and answers the game
  // times at which an object was dropped. `during` runs after each frame.
  std::vector<float> RunTicks(ObjectPool& pool, float until, const std::function<void()>& during = {}) {
    std::vector<float> shrinks;
    // The time is checked before each step, so the last frame ends at or just after `until`.
    while (engine::Time::time() < until) {
      Frames(1, kFrame);
      const int before = pool.CurrentSize();
      pool.Tick();
      // Each entry stands for one Tick that changed the size, whatever the number of objects it
      // dropped.
      if (pool.CurrentSize() != before) shrinks.push_back(engine::Time::time());
      // This runs after Tick, so what it does to the pool is first seen by the Tick of the next
      // frame.
      if (during) during();
    }
    return shrinks;
  }
};

TEST_F(ObjectPoolShrinkTest, WaitsSixtySecondsThenDropsOneEveryHalfSecondDownToMinSize) {
  auto pool = MakeFullPool(true);
  const std::vector<Handle> returned = pool->AvailableObjects();
  ASSERT_EQ(returned.size(), 5u);

  // Both waits must be exceeded, not just reached. At 60 the wait is exactly sixty seconds, so the
  // first drop comes a frame later at 60.25. At 60.75 exactly half a second has passed, so the
  // next comes at 61, then 61.75. With two objects left the minimum stops it.
  EXPECT_EQ(RunTicks(*pool, 70.f), (std::vector<float>{60.25f, 61.f, 61.75f}));
  EXPECT_EQ(pool->AvailableObjects(), (std::vector<Handle>{returned[0], returned[1]}));
  EXPECT_EQ(pool->CurrentSize(), 2);
  // The most recently returned went first; the scene objects are gone, the handles stay.
  for (size_t i = 0; i < returned.size(); ++i)
    EXPECT_EQ(static_cast<bool>(returned[i]->sceneObject), i < 2) << i;
  EXPECT_EQ(log_.Count(), 0u);
}

// The first drop comes at 60.25, as without a hand-out. Taking an object at 60.5 starts a new
// sixty seconds, so the drop due at 61 doesn't come.
TEST_F(ObjectPoolShrinkTest, AHandOutRestartsTheWait) {
  auto pool = MakeFullPool(true);
  bool handedOut = false;
  const auto handOutOnce = [&] {
    if (handedOut || engine::Time::time() < 60.5f) return;
    handedOut = true;
    pool->TryPoolObject(pool->GetObject());
  };
  // 60.5 + 60 is 120.5, which must be exceeded, so dropping resumes at 120.75. The next follows at
  // 121.5 and leaves two objects, the minimum.
  EXPECT_EQ(RunTicks(*pool, 130.f, handOutOnce), (std::vector<float>{60.25f, 120.75f, 121.5f}));
  EXPECT_EQ(pool->LastObjectGetTime(), 60.5f);
  EXPECT_EQ(pool->AvailableObjects().size(), 2u);
}

TEST_F(ObjectPoolShrinkTest, NeverDropsAnythingWithAutoShrinkClear) {
  auto pool = MakeFullPool(false);
  // 200 seconds is more than three times the wait after which a shrinking pool starts to drop
  // objects.
  EXPECT_TRUE(RunTicks(*pool, 200.f).empty());
  EXPECT_EQ(pool->AvailableObjects().size(), 5u);
  EXPECT_EQ(pool->CurrentSize(), 5);
}

// The minimum of 0 would allow an empty pool, but only the available b is dropped; a stays because
// it is in use.
TEST_F(ObjectPoolShrinkTest, NeverDropsObjectsInUse) {
  auto pool = MakePool(0, 3, true);
  Handle a = pool->GetObject(), b = pool->GetObject();
  pool->TryPoolObject(b);
  EXPECT_EQ(RunTicks(*pool, 62.f), std::vector<float>{60.25f});
  EXPECT_THAT(pool->InUseObjects(), ElementsAre(a));
  EXPECT_TRUE(a->sceneObject);
  EXPECT_EQ(pool->CurrentSize(), 1);
}

// ---- settled cases ----

TEST_F(ObjectPoolTest, AMaxSizeOfZeroHandsOutNothingStampsNothingAndQueuesNothing) {
  ExpectErrorLines();
  // Moves the clock off 0, so that a hand-out time stamped by mistake would differ from the 0
  // expected below.
  Frames(3);
  auto pool = MakePool(0, 0, false, 1.f);
  EXPECT_EQ(pool->GetObject(), nullptr);
  EXPECT_EQ(log_.Texts(LogLevel::Error),
            std::vector<std::string>{"This pool has no object to hand out or to reuse!!"});
  EXPECT_EQ(pool->LastObjectGetTime(), 0.f);
  EXPECT_EQ(pool->CurrentSize(), 0);
  // The delay is finite, so a successful hand-out would have brought a manager into the scene.
  EXPECT_EQ(engine::FindObjectOfType<PoolingManager>(), nullptr);
}

TEST_F(ObjectPoolTest, DestroyedObjectsAreDroppedWhilePickingAndTheTemplateCopysLossIsReported) {
  ExpectErrorLines();
  auto pool = MakePool(2, 3);
  // made[1] is at the end and would be handed out next, so destroying it forces the pool to drop
  // it and go on to made[0].
  const std::vector<Handle> made = pool->AvailableObjects();

  // An available object destroyed from outside: dropped, the next one handed out.
  engine::DestroyImmediate(made[1]->sceneObject.get());
  Handle a = pool->GetObject();
  EXPECT_EQ(a, made[0]);
  EXPECT_EQ(pool->CurrentSize(), 1);
  EXPECT_TRUE(pool->AvailableObjects().empty());

  // At the cap with the object to reuse destroyed: dropped, and a new one made in its place.
  Handle b = pool->GetObject(), c = pool->GetObject();
  EXPECT_EQ(pool->CurrentSize(), 3);
  engine::DestroyImmediate(a->sceneObject.get());
  // The pool is at its maximum and a is first in use, but its scene object is gone. Dropping it
  // brings the size to two, which leaves room to make d.
  Handle d = pool->GetObject();
  ASSERT_TRUE(d && d->sceneObject);
  EXPECT_NE(d, a);
  EXPECT_THAT(pool->InUseObjects(), ElementsAre(b, c, d));
  EXPECT_EQ(pool->CurrentSize(), 3);

  // A destroyed object handed back: dropped, refused, nothing raised.
  EventCounts& countsB = Watch(b);
  engine::DestroyImmediate(b->sceneObject.get());
  // b leaves the list of objects in use, but since it can't be used again it doesn't become
  // available, and its release event isn't raised.
  EXPECT_FALSE(pool->TryPoolObject(b));
  EXPECT_EQ(countsB.releases, 0);
  EXPECT_THAT(pool->InUseObjects(), ElementsAre(c, d));
  EXPECT_TRUE(pool->AvailableObjects().empty());
  EXPECT_EQ(pool->CurrentSize(), 2);
  EXPECT_EQ(log_.Count(), 0u);

  // A new object is due but the template copy is gone.
  engine::DestroyImmediate(pool->Template());
  // Two objects are in use and the maximum is three, so a new one is due. Without the template
  // copy the answer is null; the pool doesn't fall back on reusing c.
  EXPECT_EQ(pool->GetObject(), nullptr);
  EXPECT_EQ(log_.Texts(LogLevel::Error),
            std::vector<std::string>{"This pool can not create an object, its template is gone!!"});
  EXPECT_EQ(pool->CurrentSize(), 2);
  EXPECT_THAT(pool->InUseObjects(), ElementsAre(c, d));
}

TEST_F(ObjectPoolTest, AFiniteDelayQueuesEveryHandOutTheReuseIncludedAndAnInfiniteOneNothing) {
  auto never = MakePool(0, 1);
  never->GetObject();
  never->GetObject();  // reuse at the cap
  // No manager in the scene means nothing was queued, either by the first hand-out or by the
  // reuse.
  EXPECT_EQ(engine::FindObjectOfType<PoolingManager>(), nullptr);

  auto timed = MakePool(0, 1, false, 1.f, "timed");
  Handle a = timed->GetObject();
  Handle again = timed->GetObject();
  EXPECT_EQ(again, a);
  PoolingManager* manager = engine::FindObjectOfType<PoolingManager>();
  ASSERT_NE(manager, nullptr);
  // The queue keeps an entry for each hand-out, although both were made at the same time and hold
  // the same handle.
  ASSERT_EQ(manager->ObjectsToRelease().size(), 2u);
  for (const auto& [key, entry] : manager->ObjectsToRelease()) EXPECT_EQ(entry.object, a);
  // Handed out at time 0 with a delay of 1, so the earliest entry is due at 1.
  EXPECT_EQ(manager->ObjectsToRelease().begin()->first, 1.f);
}

// Timed returns of a pool built directly and of one made by the manager behave alike.
class TimedReturnTest : public PoolingTest, public ::testing::WithParamInterface<bool> {
 protected:
  static constexpr float kFrame = 1.f / 16.f;  // exact in binary

  // With true the manager makes the pool and knows it by id; with false the pool is built without
  // it. The tests expect the same timing from both.
  std::shared_ptr<ObjectPool> MakeTimedPool() {
    if (GetParam()) return PoolingManager::Instance().CreatePool(templ, 1, 1, false, 1.f);
    return MakePool(1, 1, false, 1.f);
  }
  // Nothing here calls Tick: running frames is enough to bring timed returns about.
  void RunUntil(float time) {
    while (engine::Time::time() < time) Frames(1, kFrame);
  }
};

TEST_P(TimedReturnTest, ReturnsTheObjectOnceItsDelayHasPassed) {
  auto pool = MakeTimedPool();
  Handle a = pool->GetObject();
  RunUntil(1.f);
  // At exactly 1.0 the object is still in use, because the due time has to be passed. The next
  // frame, at 1.0625, returns it.
  EXPECT_THAT(pool->InUseObjects(), ElementsAre(a));
  Frames(1, kFrame);
  EXPECT_EQ(pool->AvailableObjects(), std::vector<Handle>{a});
  EXPECT_FALSE(a->sceneObject->activeSelf());
  EXPECT_EQ(log_.Count(), 0u);  // no "KeyNotFound: " for the pool built directly
}

TEST_P(TimedReturnTest, AStaleEntryLeavesTheObjectWithItsNewUser) {
  struct Case {
    const char* what;
    bool returnByHandFirst;
    int releasesAtTheEnd;
  } cases[] = {{"returned by hand and handed out again", true, 2}, {"reused at the cap", false, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case needs a clock at 0 and an empty queue, so it gets a new engine. The template and
    // the holder belong to the old one and have to be made again.
    StartEngine();
    engine::RegisterEngineTypes();
    templ = &MakeTemplate("Bag");
    holder = &engine::SceneObject::Create("Holder").transform();
    auto pool = MakeTimedPool();
    Handle a = pool->GetObject();  // due after 1.0
    EventCounts& counts = Watch(a);
    RunUntil(0.25f);
    if (c.returnByHandFirst) {
      ASSERT_TRUE(pool->TryPoolObject(a));
    }
    // Either way the same object comes back at 0.25, so the queue now holds two entries for it,
    // and only the later one applies to this user.
    ASSERT_EQ(pool->GetObject(), a);  // due after 1.25

    RunUntil(1.125f);  // the first entry has been processed
    auto& queue = PoolingManager::Instance().ObjectsToRelease();
    // The entry due at 1.0 was taken off at 1.0625 without touching the object, which leaves the
    // one due at 1.25.
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue.begin()->first, 1.25f);
    EXPECT_THAT(pool->InUseObjects(), ElementsAre(a));
    EXPECT_TRUE(a->sceneObject->activeSelf());

    // The second entry is carried out at 1.3125, the first frame after 1.25.
    RunUntil(1.375f);
    EXPECT_EQ(pool->AvailableObjects(), std::vector<Handle>{a});
    // The return by hand and the timed one make two releases. In the reuse case only the timed
    // return counts, as reuse raises none.
    EXPECT_EQ(counts.releases, c.releasesAtTheEnd);
    EXPECT_TRUE(queue.empty());
  }
}

TEST_P(TimedReturnTest, AnEntryForAnObjectReturnedByHandIsRefusedQuietly) {
  auto pool = MakeTimedPool();
  Handle a = pool->GetObject();
  EventCounts& counts = Watch(a);
  Frames(2, kFrame);
  ASSERT_TRUE(pool->TryPoolObject(a));
  // The entry due at 1.0 is still queued after the return by hand at 0.125. Running on to 1.5 lets
  // it come due and be discarded, with no second release and no log line.
  RunUntil(1.5f);
  EXPECT_EQ(pool->AvailableObjects(), std::vector<Handle>{a});
  EXPECT_EQ(counts.releases, 1);
  EXPECT_TRUE(PoolingManager::Instance().ObjectsToRelease().empty());
  EXPECT_EQ(log_.Count(), 0u);
}

// Runs each TimedReturnTest for both kinds of pool, and the function gives the two runs readable
// names.
INSTANTIATE_TEST_SUITE_P(PoolKinds, TimedReturnTest, ::testing::Bool(), [](const auto& param) {
  return param.param ? "MadeByTheManager" : "BuiltDirectly";
});

TEST_F(ObjectPoolTest, ATimedReturnWhosePoolIsGoneAndUnknownToTheManagerIsNotFound) {
  auto pool = MakePool(1, 1, false, 0.5f, "direct");
  Handle a = pool->GetObject();
  pool.reset();
  // Long enough for the half-second delay to pass, so the entry comes due after its pool is gone.
  Frames(40);
  EXPECT_EQ(log_.Texts(LogLevel::Info), std::vector<std::string>{"KeyNotFound: direct"});
  EXPECT_TRUE(PoolingManager::Instance().ObjectsToRelease().empty());
  // With no pool to take it back, the object stays active. The test's own handle still reaches it.
  EXPECT_TRUE(a->sceneObject->activeSelf());
}

}  // namespace
}  // namespace pooling_test
