/*
 * Checks when component hooks run and when destroyed objects and replaced scenes disappear. A
 * Recorder component turns each hook it gets into a "<label>.<hook>" string and appends it through
 * a global pointer, which the fixture aims at its own vector for the length of a test. The tests
 * then create, toggle, destroy or load objects, advance the engine by whole frames, and compare
 * either the full list, where order matters, or the count of one entry. Lookup by type and by
 * name, and the uniqueness of instance ids, are checked along the way.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/Engine.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

// Null except while a LifecycleTest is set up. Add checks it, so a hook that runs with no test
// listening records nothing.
std::vector<std::string>* g_events = nullptr;

class Recorder : public Component {
 public:
  std::string label = "R";
  void Awake() override { Add("Awake"); }
  void OnEnable() override { Add("OnEnable"); }
  void Start() override { Add("Start"); }
  void Update() override { Add("Update"); }
  void FixedUpdate() override { Add("FixedUpdate"); }
  void LateUpdate() override { Add("LateUpdate"); }
  void OnDisable() override { Add("OnDisable"); }
  void OnDestroy() override { Add("OnDestroy"); }

 private:
  void Add(const char* what) {
    if (g_events) g_events->push_back(label + "." + what);
  }
};

// An inheritance pair for the lookup test: a search for Base has to find a Derived.
class Base : public Component {};
class Derived : public Base {};

class LifecycleTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    g_events = &events;
  }
  void TearDown() override {
    // The base tears down while g_events still points at the live vector, so a hook fired during
    // teardown has a valid place to write. The pointer is cleared before `events` itself is
    // destroyed with the fixture.
    EngineTest::TearDown();
    g_events = nullptr;
  }
  std::vector<std::string> events;
  int Count(const std::string& e) const { return static_cast<int>(std::count(events.begin(), events.end(), e)); }
};

TEST_F(LifecycleTest, AwakeRunsInsideAddComponentForActiveObject) {
  SceneObject& o = SceneObject::Create("A");
  o.AddComponent<Recorder>();
  EXPECT_EQ(events, (std::vector<std::string>{"R.Awake", "R.OnEnable"}));
}

TEST_F(LifecycleTest, AwakeWaitsForFirstActivationOfInactiveObject) {
  SceneObject& o = SceneObject::Create("A");
  o.SetActive(false);
  o.AddComponent<Recorder>();
  // Frames alone must not wake the component; only the activation below may.
  Frames(2);
  EXPECT_TRUE(events.empty());
  o.SetActive(true);
  EXPECT_EQ(events, (std::vector<std::string>{"R.Awake", "R.OnEnable"}));
  // A second round trip separates the one-time hook from the repeated ones: Awake stays at 1 while
  // OnEnable reaches 2.
  o.SetActive(false);
  o.SetActive(true);
  EXPECT_EQ(Count("R.Awake"), 1);
  EXPECT_EQ(Count("R.OnEnable"), 2);
  EXPECT_EQ(Count("R.OnDisable"), 1);
}

TEST_F(LifecycleTest, InactiveParentKeepsChildAsleep) {
  SceneObject& parent = SceneObject::Create("P");
  parent.SetActive(false);
  SceneObject& child = SceneObject::Create("C", &parent.transform());
  // The child itself was never deactivated; the parent's state alone holds back its Awake.
  child.AddComponent<Recorder>();
  EXPECT_FALSE(child.activeInHierarchy());
  EXPECT_TRUE(events.empty());
  parent.SetActive(true);
  EXPECT_EQ(Count("R.Awake"), 1);
  EXPECT_TRUE(child.activeInHierarchy());
}

TEST_F(LifecycleTest, StartRunsOnceBeforeFirstUpdateAndOnlyWhileEnabled) {
  SceneObject& o = SceneObject::Create("A");
  auto& r = o.AddComponent<Recorder>();
  r.SetEnabled(false);
  // Start has to be postponed by these disabled frames, not lost: it is still due once the
  // component is enabled.
  Frames(2);
  EXPECT_EQ(Count("R.Start"), 0);
  r.SetEnabled(true);
  Frames(3);
  EXPECT_EQ(Count("R.Start"), 1);
  // std::find gives the first occurrence, or end() for an event never recorded, and end() compares
  // after every recorded entry.
  auto start = std::find(events.begin(), events.end(), "R.Start");
  auto update = std::find(events.begin(), events.end(), "R.Update");
  auto fixed = std::find(events.begin(), events.end(), "R.FixedUpdate");
  EXPECT_LT(start, update);
  EXPECT_LT(start, fixed);
  EXPECT_EQ(Count("R.Update"), 3);
}

TEST_F(LifecycleTest, DisabledComponentGetsNoUpdate) {
  auto& r = SceneObject::Create("A").AddComponent<Recorder>();
  Frames(1);
  r.SetEnabled(false);
  events.clear();
  Frames(2);
  EXPECT_EQ(Count("R.Update"), 0);
  EXPECT_FALSE(r.isActiveAndEnabled());
}

TEST_F(LifecycleTest, DestroyTakesEffectAtEndOfFrameWithChildren) {
  SceneObject& parent = SceneObject::Create("P");
  SceneObject& child = SceneObject::Create("C", &parent.transform());
  auto& r = child.AddComponent<Recorder>();
  Ref<SceneObject> parentRef(parent), childRef(child);
  Ref<Recorder> rRef(r);
  Destroy(parent);
  EXPECT_TRUE(parentRef);  // still there until the end of the frame
  Frames(1);
  EXPECT_FALSE(parentRef);
  EXPECT_FALSE(childRef);
  EXPECT_FALSE(rRef);
  EXPECT_EQ(Count("R.OnDisable"), 1);
  EXPECT_EQ(Count("R.OnDestroy"), 1);
  EXPECT_THROW(rRef->label, DeadReferenceError);
  // Only the parent was passed to Destroy, so a count of zero shows that the child left the scene
  // with it.
  EXPECT_EQ(engine().scene().objectCount(), 0u);
}

TEST_F(LifecycleTest, DestroyWithDelayUsesGameTime) {
  SceneObject& o = SceneObject::Create("A");
  Ref<SceneObject> ref(o);
  Destroy(o, 1.f);
  // 30 frames must fall short of the one-second delay and 61 in total must pass it, as they do at
  // 1/60 s a frame. The one frame to spare keeps rounding from deciding the result.
  Frames(30);
  EXPECT_TRUE(ref);
  Frames(31);
  EXPECT_FALSE(ref);
}

TEST_F(LifecycleTest, DestroyComponentKeepsObject) {
  SceneObject& o = SceneObject::Create("A");
  auto& r = o.AddComponent<Recorder>();
  Destroy(r);
  Frames(1);
  EXPECT_EQ(o.GetComponent<Recorder>(), nullptr);
  EXPECT_EQ(Count("R.OnDestroy"), 1);
  // The one component left is the object's transform.
  EXPECT_EQ(o.components().size(), 1u);
}

TEST_F(LifecycleTest, InstanceIdsAreNeverReused) {
  int first = SceneObject::Create("A").GetInstanceID();
  Destroy(FindSceneObject("A"));
  // The first object has to be gone before the second is created, or its id could not have been
  // free for reuse.
  Frames(1);
  int second = SceneObject::Create("B").GetInstanceID();
  EXPECT_NE(first, second);
}

TEST_F(LifecycleTest, FindingComponentsAndObjects) {
  SceneObject& a = SceneObject::Create("A");
  SceneObject& inactive = SceneObject::Create("Hidden", &a.transform());
  inactive.SetActive(false);
  auto& hiddenDerived = inactive.AddComponent<Derived>();
  // Without the `true` argument the searches skip components on inactive objects, even though a
  // match exists.
  EXPECT_EQ(FindObjectOfType<Base>(), nullptr);
  EXPECT_EQ(FindObjectOfType<Base>(true), &hiddenDerived);
  EXPECT_EQ(a.GetComponentInChildren<Derived>(), nullptr);
  EXPECT_EQ(a.GetComponentInChildren<Derived>(true), &hiddenDerived);
  SceneObject& b = SceneObject::Create("B");
  auto& activeDerived = b.AddComponent<Derived>();
  EXPECT_EQ(FindObjectOfType<Base>(), &activeDerived);
  EXPECT_EQ(FindSceneObject("B"), &b);
  // An inactive object is found neither by its name nor by its path; the same path works once it
  // is active.
  EXPECT_EQ(FindSceneObject("Hidden"), nullptr);
  EXPECT_EQ(FindSceneObject("A/Hidden"), nullptr);
  inactive.SetActive(true);
  EXPECT_EQ(FindSceneObject("A/Hidden"), &inactive);
}

TEST_F(LifecycleTest, SceneLoadBuildsEverythingBeforeAwake) {
  struct Finder : Component {
    Recorder* found = nullptr;
    void Awake() override { found = FindObjectOfType<Recorder>(); }
  };
  int index = engine().RegisterScene("Game", [](Scene& s) {
    // Finder is created before the Recorder it looks for. If Awake ran inside AddComponent here,
    // as it does outside a load, the search would come back null.
    s.CreateObject("First").AddComponent<Finder>();
    s.CreateObject("Second").AddComponent<Recorder>();
  });
  engine().LoadSceneNow(index);
  auto* finder = FindObjectOfType<Finder>();
  ASSERT_NE(finder, nullptr);
  EXPECT_NE(finder->found, nullptr);
}

TEST_F(LifecycleTest, LoadSceneReplacesAtEndOfFrame) {
  int index = engine().RegisterScene("Game", [](Scene& s) { s.CreateObject("Thing").AddComponent<Recorder>(); });
  // Loads within the call, so the Recorder can be looked up without running a frame.
  engine().LoadSceneNow(index);
  Ref<Recorder> old(FindObjectOfType<Recorder>());
  ASSERT_TRUE(old);
  LoadScene(0);
  // LoadScene only files a request: the old scene's objects live on until the frame ends.
  EXPECT_TRUE(old);
  Frames(1);
  EXPECT_FALSE(old);
  ASSERT_NE(FindObjectOfType<Recorder>(), nullptr);
  EXPECT_NE(FindObjectOfType<Recorder>(), old.get());
}

}  // namespace
