/*
 * Exercises the manager that keeps one pool per template under the template's instance id as text,
 * from hand-out through return to the timed release queue. Each test starts from a fixture holding
 * an engine, a template and the manager. Asking for an object creates a default pool when the
 * template has none, so tests that need other sizes or delays call CreatePool first. Timed returns
 * are driven by running frames, and the queue's keys are read back as game times, earliest first.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "toolkit/pooling/PoolingFixture.h"

namespace pooling_test {
namespace {

using engine::LogLevel;
using engine::Quaternion;
using engine::SceneObject;
using engine::Vector3;

class PoolingManagerTest : public PoolingTest {
 protected:
  // The base step comes first because it brings up the engine and the template that the manager
  // and the tests depend on.
  void SetUp() override {
    PoolingTest::SetUp();
    manager = &PoolingManager::Instance();
  }

  // Names no parent, so the object stays under the manager; the first call in a test also makes
  // the template's default pool.
  Handle Get() { return manager->GetObject(templ, Vector3::zero(), Quaternion::identity()); }
  // The tests index the result by position, so they rely on the queue being iterated in ascending
  // key order.
  std::vector<float> Keys() const {
    std::vector<float> keys;
    for (const auto& [key, entry] : manager->ObjectsToRelease()) keys.push_back(key);
    return keys;
  }

  // Not owned. It dangles once the manager's object is destroyed, so a test that does that must
  // fetch it again.
  PoolingManager* manager = nullptr;
};

TEST_F(PoolingManagerTest, TheFirstRequestMakesAPoolOfTenAndTheThirtyFirstReusesTheFirstObjectHandedOut) {
  Handle first = Get();
  ASSERT_EQ(manager->Pools().size(), 1u);
  const std::string id = std::to_string(templ->GetInstanceID());
  ASSERT_TRUE(manager->Pools().contains(id));
  const std::shared_ptr<ObjectPool> pool = manager->Pools().at(id);
  EXPECT_EQ(pool->Id(), id);
  EXPECT_EQ(first->PoolId(), id);
  EXPECT_EQ(pool->Parent(), &manager->transform());
  EXPECT_EQ(pool->MinSize(), 10);
  EXPECT_EQ(pool->MaxSize(), 30);
  EXPECT_TRUE(pool->AutoShrink());
  EXPECT_EQ(pool->AutoReleaseDelay(), kNeverRelease);
  EXPECT_EQ(pool->CurrentSize(), 10);
  // Ten objects are built up front and one is already out, which leaves nine.
  EXPECT_EQ(pool->AvailableObjects().size(), 9u);

  std::set<Handle> distinct{first};
  for (int request = 2; request <= 30; ++request) {
    distinct.insert(Get());
    // Requests 2 to 10 are served from the ten built at the start, so the size stays 10; request
    // 11 makes it 11, and so on up to 30.
    EXPECT_EQ(pool->CurrentSize(), std::max(10, request)) << request;
  }
  EXPECT_EQ(distinct.size(), 30u);
  // All thirty are in use and the pool may not grow, so the object that has been out longest is
  // handed out again.
  EXPECT_EQ(Get(), first);
  EXPECT_EQ(pool->CurrentSize(), 30);
  EXPECT_EQ(manager->Pools().size(), 1u);
  EXPECT_TRUE(manager->ObjectsToRelease().empty());
  EXPECT_EQ(log_.Count(), 0u);
}

TEST_F(PoolingManagerTest, CreatePoolAnswersTheExistingPoolUnchangedAndLookAlikeTemplatesGetTheirOwn) {
  auto pool = manager->CreatePool(templ, 2, 4, false, 3.f);
  EXPECT_EQ(pool->Parent(), &manager->transform());
  // The sizes and delay differ from the first call on purpose: for a known template they are
  // ignored, as the checks below confirm.
  EXPECT_EQ(manager->CreatePool(templ, 7, 9, true, kNeverRelease), pool);
  EXPECT_EQ(pool->MinSize(), 2);
  EXPECT_EQ(pool->MaxSize(), 4);
  EXPECT_FALSE(pool->AutoShrink());
  EXPECT_EQ(pool->AutoReleaseDelay(), 3.f);
  EXPECT_EQ(pool->CurrentSize(), 2);

  Handle obj = Get();  // the template's pool, not a default one
  EXPECT_EQ(obj->PoolId(), pool->Id());
  EXPECT_EQ(pool->CurrentSize(), 2);

  // Same name and same shape as the first template, but another instance id, which is what
  // separates the pools.
  SceneObject& twin = MakeTemplate("Bag");
  auto twinPool = manager->CreatePool(&twin, 1, 1, false, kNeverRelease);
  EXPECT_NE(twinPool, pool);
  EXPECT_EQ(twinPool->Id(), std::to_string(twin.GetInstanceID()));
  EXPECT_EQ(manager->Pools().size(), 2u);
}

TEST_F(PoolingManagerTest, AMissingTemplateGivesNothingOrAnUnusablePoolThatIsNotKept) {
  ExpectErrorLines();
  SceneObject& doomed = MakeTemplate("Doomed");
  // Taken before the destruction, so the loop covers a reference to a dead object as well as one
  // that was never set.
  engine::Ref<SceneObject> destroyed = &doomed;
  engine::DestroyImmediate(&doomed);
  for (const engine::Ref<SceneObject>& missing : {engine::Ref<SceneObject>{}, destroyed}) {
    // The previous round ended with an error line, which would otherwise spoil this round's check
    // for silence.
    log_.Clear();
    EXPECT_EQ(manager->GetObject(missing, Vector3::zero(), Quaternion::identity()), nullptr);
    EXPECT_EQ(manager->GetObject(missing, Vector3::zero(), Quaternion::identity(), holder), nullptr);
    EXPECT_EQ(log_.Count(), 0u);

    auto pool = manager->CreatePool(missing, 1, 2, true, kNeverRelease);
    // The caller gets a pool object even on failure, so it has to look at Initialized() rather
    // than test for null.
    ASSERT_NE(pool, nullptr);
    EXPECT_FALSE(pool->Initialized());
    EXPECT_EQ(log_.Texts(LogLevel::Error),
              std::vector<std::string>{"You want to create an object pool for an object that is null!!"});
    EXPECT_TRUE(manager->Pools().empty());
  }
}

TEST_F(PoolingManagerTest, GetObjectByIdUsesAnExistingPoolAndNeverMakesOne) {
  const std::string id = std::to_string(templ->GetInstanceID());
  // An id alone gives no template to build from, so an unknown one yields null without a log line
  // or a new pool.
  EXPECT_EQ(manager->GetObject(id), nullptr);
  EXPECT_EQ(manager->GetObject(id, Vector3::one(), Quaternion::identity()), nullptr);
  EXPECT_EQ(manager->GetObject(id, Vector3::one(), Quaternion::identity(), holder), nullptr);
  EXPECT_TRUE(manager->Pools().empty());
  EXPECT_EQ(log_.Count(), 0u);

  auto pool = manager->CreatePool(templ, 1, 2, false, kNeverRelease);
  Handle obj = manager->GetObject(id);
  ASSERT_NE(obj, nullptr);
  EXPECT_THAT(pool->InUseObjects(), ::testing::ElementsAre(obj));
  EXPECT_TRUE(obj->sceneObject->activeSelf());
  EXPECT_EQ(obj->transform().parent(), &manager->transform());
}

TEST_F(PoolingManagerTest, PlacesTheObjectAtTheWorldPoseAndUnderTheParentGiven) {
  SceneObject& shelf = SceneObject::Create("Shelf");
  // The shelf is moved, turned and scaled so that a pose wrongly applied as local would show: a
  // local height of 2 under a scale of 2 would end up at 4.
  shelf.transform().SetPosition({10.f, 0.f, 0.f});
  shelf.transform().SetEulerAngles({0.f, 90.f, 0.f});
  shelf.transform().SetLocalScale({2.f, 2.f, 2.f});
  // Six cases run without returning anything, so a maximum of 8 keeps any object from being reused
  // between them.
  manager->CreatePool(templ, 4, 8, false, kNeverRelease);
  const std::string id = std::to_string(templ->GetInstanceID());
  const Vector3 position{1.f, 2.f, 3.f};
  const Quaternion rotation = Quaternion::Euler(10.f, 20.f, 30.f);

  // None means the overload without a parent argument, which leaves the object under the manager;
  // SceneTop passes an explicit null, which takes it out to the top of the scene.
  enum class Parent { None, Shelf, SceneTop };
  struct Case {
    const char* what;
    bool byId;
    Parent parent;
  } cases[] = {
      {"template", false, Parent::None},
      {"template, parent", false, Parent::Shelf},
      {"template, null parent", false, Parent::SceneTop},
      {"id", true, Parent::None},
      {"id, parent", true, Parent::Shelf},
      {"id, null parent", true, Parent::SceneTop},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::Transform* parent = c.parent == Parent::Shelf ? &shelf.transform() : nullptr;
    Handle obj;
    if (c.parent == Parent::None)
      obj =
          c.byId ? manager->GetObject(id, position, rotation) : manager->GetObject(templ, position, rotation);
    else
      obj = c.byId ? manager->GetObject(id, position, rotation, parent)
                   : manager->GetObject(templ, position, rotation, parent);
    ASSERT_NE(obj, nullptr);
    EXPECT_TRUE(Vector3::Approximately(obj->transform().position(), position));
    EXPECT_TRUE(Quaternion::Approximately(obj->transform().rotation(), rotation, 1e-4f));
    EXPECT_EQ(obj->transform().parent(), c.parent == Parent::None ? &manager->transform() : parent);
  }
}

TEST_F(PoolingManagerTest, ReleaseObjectAnswersWhatThePoolSaysOrThatTheKeyIsNotFound) {
  Handle obj = Get();
  // Moved away first, so the check below proves that the return puts the object back under the
  // manager.
  obj->transform().SetParent(holder);
  EXPECT_TRUE(manager->ReleaseObject(obj));
  EXPECT_FALSE(obj->sceneObject->activeSelf());
  EXPECT_EQ(obj->transform().parent(), &manager->transform());
  EXPECT_EQ(log_.Count(), 0u);

  // A null handle and one that is already back are refused silently; only a pool id the manager
  // cannot find leaves an info line.
  struct Case {
    const char* what;
    Handle obj;
    std::vector<std::string> info;
  } cases[] = {
      {"nothing", nullptr, {}},
      {"returned already", obj, {}},
      {"a pool the manager does not know",
       MakePool(1, 1, false, kNeverRelease, "elsewhere")->GetObject(),
       {"KeyNotFound: elsewhere"}},
      {"a handle never bound",
       std::make_shared<PoolableObject>(&SceneObject::Create("Loose")),
       {"KeyNotFound: "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    log_.Clear();
    EXPECT_FALSE(manager->ReleaseObject(c.obj));
    EXPECT_EQ(log_.Texts(LogLevel::Info), c.info);
    // Comparing the total as well rules out warnings or errors beside the expected info lines.
    EXPECT_EQ(log_.Count(), c.info.size());
  }
}

// The pools belong to the manager, and a listener may destroy it (its object, with the pooled
// objects under it) while the pool is still inside the hand-out or the return: the call must end
// on a pool that is still there (the sanitizer build sees any use of a freed one).
TEST_F(PoolingManagerTest, AListenerThatDestroysTheManagerLetsTheCallInProgressFinish) {
  for (const bool onReturn : {false, true}) {
    SCOPED_TRACE(onReturn ? "return" : "hand-out");
    // Each round destroys the manager, so the second one needs a new instance and must not use the
    // pointer left from the first.
    manager = &PoolingManager::Instance();
    Handle obj = Get();
    ASSERT_TRUE(obj);
    // Back on top of the pool's stack, it is the next one handed out.
    if (!onReturn) {
      ASSERT_TRUE(manager->ReleaseObject(obj));
    }
    SceneObject* holderObject = &manager->sceneObject();
    auto destroyManager = [holderObject] { engine::DestroyImmediate(holderObject); };
    if (onReturn)
      obj->OnReleasedEvent.AddListener(destroyManager);
    else
      obj->OnUseEvent.AddListener(destroyManager);
    // A successful return is turned into the handle itself, so one comparison serves both rounds.
    Handle answer = onReturn ? (manager->ReleaseObject(obj) ? obj : nullptr) : Get();
    EXPECT_EQ(answer, obj);
    // The handle outlives its scene object: it still compares equal above while its reference
    // reads as empty.
    EXPECT_FALSE(obj->sceneObject) << "destroyed with the manager's object";
    EXPECT_FALSE(engine::FindObjectOfType<PoolingManager>());
  }
  EXPECT_EQ(log_.Count(), 0u);
}

TEST_F(PoolingManagerTest, AKeyTakenAlreadyIsShiftedByAFewTenthsOfASecond) {
  // Moves the clock on, so the key check below can tell a game time from a bare delay.
  Frames(10);
  const float now = engine::Time::time();
  Handle a = Get(), b = Get();
  // Placed after the hand-outs so that only draws made by queueing are counted: none for a free
  // key, one for a single collision.
  engine::Random::ResetStats();
  manager->QueueObjectRelease(a, 2.f);
  EXPECT_EQ(engine::Random::Stats().floatDraws, 0u);
  manager->QueueObjectRelease(b, 2.f);
  EXPECT_EQ(engine::Random::Stats().floatDraws, 1u);

  const std::vector<float> keys = Keys();
  ASSERT_EQ(keys.size(), 2u);
  EXPECT_EQ(keys[0], now + 2.f);
  // The keys are rounded float sums, so their difference may miss the ends of the range by a hair.
  EXPECT_GE(keys[1] - keys[0], 0.05f - 1e-5f);
  EXPECT_LE(keys[1] - keys[0], 0.5f + 1e-5f);
  EXPECT_EQ(manager->ObjectsToRelease().at(keys[0]).object, a);
  EXPECT_EQ(manager->ObjectsToRelease().at(keys[1]).object, b);
}

TEST_F(PoolingManagerTest, ASecondCollisionIsShiftedAgainAndEveryQueuedObjectComesBack) {
  Handle a = Get(), b = Get(), c = Get();
  // Learn the first shift the generator will draw, then take the key it leads to.
  engine::Random::InitState(99);
  const float shift = engine::Random::Range(0.05f, 0.5f);
  // Seeding again makes the queue draw the very shift just learned.
  engine::Random::InitState(99);
  manager->QueueObjectRelease(a, 2.f);
  // With a shift of 0.2, a sits at 2 and c at 2.2 from now; b tries 2, moves to 2.2, finds c there
  // and has to draw again. The sums must agree to the last bit, or b would land beside c instead
  // of on it.
  manager->QueueObjectRelease(c, 2.f + shift);
  manager->QueueObjectRelease(b, 2.f);

  const std::vector<float> keys = Keys();
  ASSERT_EQ(keys.size(), 3u);
  EXPECT_EQ(manager->ObjectsToRelease().at(keys[1]).object, c);
  EXPECT_EQ(manager->ObjectsToRelease().at(keys[2]).object, b);
  EXPECT_GE(keys[2] - keys[1], 0.05f - 1e-5f);
  EXPECT_LE(keys[2] - keys[1], 0.5f + 1e-5f);

  while (engine::Time::time() < 4.f) Frames(1);
  EXPECT_TRUE(manager->ObjectsToRelease().empty());
  for (const Handle& obj : {a, b, c}) EXPECT_FALSE(obj->sceneObject->activeSelf());
}

TEST_F(PoolingManagerTest, PassedKeysAreReturnedOnePerFrameEarliestFirst) {
  Handle a = Get(), b = Get(), c = Get();
  std::vector<std::string> returned;
  a->OnReleasedEvent.AddListener([&] { returned.push_back("a"); });
  b->OnReleasedEvent.AddListener([&] { returned.push_back("b"); });
  c->OnReleasedEvent.AddListener([&] { returned.push_back("c"); });
  manager->SetEnabled(false);  // lets all three keys pass before the first release step
  // Queued in the order a, b, c but due in the order b, c, a, so the result shows that the key
  // decides and not the order of queueing.
  manager->QueueObjectRelease(a, 0.3f);
  manager->QueueObjectRelease(b, 0.1f);
  manager->QueueObjectRelease(c, 0.2f);
  Frames(40);
  ASSERT_TRUE(returned.empty());
  manager->SetEnabled(true);

  // All three are overdue by now, yet each frame returns just one.
  Frames(1);
  EXPECT_EQ(returned, std::vector<std::string>{"b"});
  Frames(1);
  EXPECT_EQ(returned, (std::vector<std::string>{"b", "c"}));
  Frames(1);
  EXPECT_EQ(returned, (std::vector<std::string>{"b", "c", "a"}));
  EXPECT_TRUE(manager->ObjectsToRelease().empty());
}

TEST_F(PoolingManagerTest, AKeyEqualToTheGameTimeIsNotDueYet) {
  Handle a = Get();
  Frames(10);
  engine::Time::SetTimeScale(0.f);  // the game time stands still from here
  manager->QueueObjectRelease(a, 0.f);
  // A zero delay gives a key of exactly the current time, and the stopped clock holds the two
  // equal for the frames that follow.
  ASSERT_EQ(Keys(), std::vector<float>{engine::Time::time()});
  Frames(3);
  EXPECT_TRUE(a->sceneObject->activeSelf());
  EXPECT_EQ(manager->ObjectsToRelease().size(), 1u);

  engine::Time::SetTimeScale(1.f);
  // One running frame carries the clock past the key, which makes the entry due.
  Frames(1);
  EXPECT_FALSE(a->sceneObject->activeSelf());
  EXPECT_TRUE(manager->ObjectsToRelease().empty());
}

TEST_F(PoolingManagerTest, AnEntryThatIsRefusedLeavesTheQueueAllTheSame) {
  Handle a = Get();
  manager->QueueObjectRelease(a, 0.f);
  manager->QueueObjectRelease(nullptr, 0.05f);
  manager->QueueObjectRelease(MakePool(1, 1, false, kNeverRelease, "elsewhere")->GetObject(), 0.1f);
  manager->ReleaseObject(a);  // by hand first: the timed return is refused quietly
  // Long enough for the 0.1 second key to pass with one entry handled per frame. A refused entry
  // that stayed would keep its place at the front and hold up those behind it.
  Frames(12);
  EXPECT_TRUE(manager->ObjectsToRelease().empty());
  EXPECT_EQ(log_.Texts(LogLevel::Info), std::vector<std::string>{"KeyNotFound: elsewhere"});
  EXPECT_EQ(log_.Count(), 1u);
}

TEST_F(PoolingManagerTest, ADelayThatIsNotANumberIsRefusedAndANeverDelayQueuesNothing) {
  ExpectErrorLines();
  Handle a = Get();
  // NaN compares false with every number, so as a key it could be neither ordered nor recognised
  // as due.
  manager->QueueObjectRelease(a, std::nanf(""));
  EXPECT_EQ(log_.Texts(LogLevel::Error),
            std::vector<std::string>{"The release delay of a pooled object is not a number!!"});
  // Asked twice to cover two equal never delays as well; neither is queued, and the log still
  // holds only the NaN error.
  manager->QueueObjectRelease(a, kNeverRelease);
  manager->QueueObjectRelease(a, kNeverRelease);
  EXPECT_TRUE(manager->ObjectsToRelease().empty());
  EXPECT_EQ(log_.Count(), 1u);
}

}  // namespace
}  // namespace pooling_test
