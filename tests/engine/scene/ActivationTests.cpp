// Activation as the engine keeps it: the cached activeInHierarchy, hooks known from the type, walks
// that only set flags, and hook lists that keep their holes for a while.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/scene/Engine.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

std::vector<std::string>* g_events = nullptr;
void Note(const std::string& what) {
  if (g_events) g_events->push_back(what);
}

class Plain : public Component {};

class Listener : public Component {
 public:
  std::string label = "L";
  void OnEnable() override { Note(label + ".OnEnable"); }
  void OnDisable() override { Note(label + ".OnDisable"); }
};

// An override the engine cannot name from outside the class: it must still be called.
class PrivateUpdate : public Component {
  void Update() override { Note("private.Update"); }
};

// Overridden in a class between Component and the type added.
class UpdatingBase : public Component {
 public:
  void Update() override { Note("base.Update"); }
};
class Inheriting : public UpdatingBase {};

class Counter : public Component {
 public:
  int index = 0;
  void Update() override { Note(std::to_string(index)); }
};

class Starting : public Component {
 public:
  void Start() override { Note("start"); }
};

class Ticking : public Component {
 public:
  int ticks = 0;
  Routine Tick() {
    for (;;) {
      ++ticks;
      co_await NextFrame{};
    }
  }
};

// OnEnable and OnDisable and nothing else for the engine to list, as a pooled bag's body and
// collider; each hook may run something given.
class Hooked : public Component {
 public:
  std::string label = "H";
  std::function<void()> onEnable, onDisable;
  void OnEnable() override {
    Note(label + ".OnEnable");
    if (auto run = std::exchange(onEnable, nullptr)) run();
  }
  void OnDisable() override {
    Note(label + ".OnDisable");
    if (auto run = std::exchange(onDisable, nullptr)) run();
  }
};

class ActivationTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    g_events = &events;
  }
  void TearDown() override {
    EngineTest::TearDown();
    g_events = nullptr;
  }
  std::vector<std::string> events;
};

// The answer as the parent chain gives it.
bool Walked(const SceneObject& o) {
  for (const Transform* t = &o.transform(); t; t = t->parent())
    if (!t->sceneObject().activeSelf()) return false;
  return true;
}

TEST_F(ActivationTest, ActiveInHierarchyFollowsEveryChangeOfAnAncestorOrAParent) {
  SceneObject& a = SceneObject::Create("A");
  SceneObject& b = SceneObject::Create("B", &a.transform());
  SceneObject& c = SceneObject::Create("C", &b.transform());
  SceneObject& d = SceneObject::Create("D");
  c.AddComponent<Listener>();
  std::vector<SceneObject*> all{&a, &b, &c, &d};

  struct Step {
    const char* what;
    std::function<void()> apply;
  };
  SceneObject* made = nullptr;
  const std::vector<Step> steps{
      {"root off", [&] { a.SetActive(false); }},
      {"middle off under an inactive root", [&] { b.SetActive(false); }},
      {"root on, middle still off", [&] { a.SetActive(true); }},
      {"middle on", [&] { b.SetActive(true); }},
      {"leaf under an inactive root", [&] { d.SetActive(false), c.transform().SetParent(&d.transform()); }},
      {"leaf back under an active parent", [&] { c.transform().SetParent(&b.transform()); }},
      {"leaf's own flag off, then its new parent off", [&] { c.SetActive(false), b.SetActive(false); }},
      {"made under an inactive parent", [&] { made = &SceneObject::Create("E", &b.transform()), all.push_back(made); }},
      {"everything on", [&] { b.SetActive(true), c.SetActive(true), d.SetActive(true); }},
      {"moved to the root", [&] { c.transform().SetParent(nullptr); }},
  };
  for (const Step& step : steps) {
    step.apply();
    for (const SceneObject* o : all) EXPECT_EQ(o->activeInHierarchy(), Walked(*o)) << step.what << ": " << o->name();
  }
  // The listener heard each change of its own state once, in order.
  EXPECT_EQ(events, (std::vector<std::string>{"L.OnEnable", "L.OnDisable", "L.OnEnable", "L.OnDisable", "L.OnEnable",
                                              "L.OnDisable", "L.OnEnable"}));
}

TEST_F(ActivationTest, OverridesHiddenFromOutsideOrMadeInABaseAreCalled) {
  SceneObject& o = SceneObject::Create("O");
  o.SetActive(false);
  o.AddComponent<PrivateUpdate>();
  o.AddComponent<Inheriting>();
  // Attached as a bare pointer, the type is unknown to the engine until its hooks run.
  o.AttachComponent(std::make_unique<Plain>());
  o.AttachComponent(std::make_unique<Counter>());
  o.SetActive(true);
  Frames(1);
  Frames(1);
  EXPECT_EQ(events, (std::vector<std::string>{"private.Update", "base.Update", "0", "private.Update", "base.Update", "0"}));
}

TEST_F(ActivationTest, ASubtreeWithoutHooksStopsItsRoutinesAndKeepsItsListenersInOrder) {
  SceneObject& root = SceneObject::Create("Root");
  root.AddComponent<Plain>();
  SceneObject& child = SceneObject::Create("Child", &root.transform());
  Ticking& ticking = child.AddComponent<Ticking>();
  SceneObject& leaf = SceneObject::Create("Leaf", &child.transform());
  leaf.AddComponent<Plain>();
  ticking.StartRoutine(ticking.Tick());
  Frames(1);
  EXPECT_EQ(ticking.RunningRoutineCount(), 1u);

  root.SetActive(false);  // nothing in the subtree has OnDisable: the routine must stop all the same
  EXPECT_EQ(ticking.RunningRoutineCount(), 0u);
  EXPECT_FALSE(ticking.isActiveAndEnabled());
  const int ticks = ticking.ticks;
  Frames(1);
  EXPECT_EQ(ticking.ticks, ticks);

  // A listener deep in an otherwise quiet tree: one call each way, and the flags of the rest follow.
  Listener& deep = leaf.AddComponent<Listener>();
  deep.label = "deep";
  root.SetActive(true);
  EXPECT_TRUE(ticking.isActiveAndEnabled());
  root.SetActive(false);
  EXPECT_FALSE(leaf.GetComponent<Plain>()->isActiveAndEnabled());
  EXPECT_EQ(events, (std::vector<std::string>{"deep.OnEnable", "deep.OnDisable"}));
}

// Once switched off and on quietly, an object whose parts have nothing to run only flips flags:
// whatever changed while it was off must still be noticed when it comes back.
TEST_F(ActivationTest, AnObjectOfPlainPartsPicksUpWhatChangedWhileItWasOff) {
  struct Case {
    const char* what;
    std::function<void(SceneObject& part, Plain& idle)> change;
    std::vector<std::string> events;  // from switching on again to the end of the next frame
  };
  const std::vector<Case> cases{
      {"a part with OnEnable added", [](SceneObject& part, Plain&) { part.AddComponent<Listener>(); },
       {"L.OnEnable"}},
      {"a part with Update added", [](SceneObject& part, Plain&) { part.AddComponent<Counter>().index = 7; },
       {"7"}},
      {"a part with Start added, off",
       [](SceneObject& part, Plain&) { part.AddComponent<Starting>().SetEnabled(false); },
       {}},
      {"a part switched on", [](SceneObject&, Plain& idle) { idle.SetEnabled(true); }, {}},
      {"a part destroyed", [](SceneObject&, Plain& idle) { DestroyImmediate(&idle); }, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SceneObject& root = SceneObject::Create("Root");
    root.AddComponent<Plain>();
    SceneObject& part = SceneObject::Create("Part", &root.transform());
    Plain& idle = part.AddComponent<Plain>();
    idle.SetEnabled(false);
    part.AddComponent<Plain>();
    Frames(1);
    root.SetActive(false);
    root.SetActive(true);
    root.SetActive(false);
    events.clear();
    c.change(part, idle);
    root.SetActive(true);
    Frames(1);
    EXPECT_EQ(events, c.events);
    for (const SceneObject* o : {&root, &part})
      for (const auto& component : o->components())
        EXPECT_EQ(component->isActiveAndEnabled(), component->enabled()) << o->name();
    root.SetActive(false);
    for (const SceneObject* o : {&root, &part})
      for (const auto& component : o->components())
        EXPECT_FALSE(component->isActiveAndEnabled()) << o->name();
    DestroyImmediate(&root);
  }
}

// A part with Start that was off at every activation so far has never started: switched on while
// its object is off, it starts once the object comes back, and only then.
TEST_F(ActivationTest, APartSwitchedOnWhileItsPlainObjectIsOffStartsWhenItComesBack) {
  SceneObject& o = SceneObject::Create("O");
  o.AddComponent<Plain>();
  Starting& starting = o.AddComponent<Starting>();
  starting.SetEnabled(false);
  Frames(1);
  o.SetActive(false);
  o.SetActive(true);
  o.SetActive(false);
  starting.SetEnabled(true);
  Frames(1);
  EXPECT_TRUE(events.empty());
  o.SetActive(true);
  Frames(2);
  o.SetActive(false);
  o.SetActive(true);
  Frames(1);
  EXPECT_EQ(events, std::vector<std::string>{"start"});
}

TEST_F(ActivationTest, HookListsWithManyHolesCallEachEnabledComponentOncePerFrameInOrder) {
  SceneObject& o = SceneObject::Create("O");
  std::vector<Counter*> counters;
  for (int i = 0; i < 100; ++i) {
    Counter& c = o.AddComponent<Counter>();
    c.index = i;
    counters.push_back(&c);
  }
  Frames(1);
  // Holes well past the sweep threshold, one re-enabled (it goes to the end), one switched off and
  // on again within the frame (at the end too).
  for (int i = 0; i < 100; i += 2) counters[static_cast<size_t>(i)]->SetEnabled(false);
  counters[3]->SetEnabled(false);
  counters[10]->SetEnabled(true);
  counters[99]->SetEnabled(false);
  counters[99]->SetEnabled(true);
  auto expect = [&](int without) {
    std::vector<std::string> expected;
    for (int i = 1; i < 99; i += 2)
      if (i != 3 && i != without) expected.push_back(std::to_string(i));
    expected.push_back("10");
    expected.push_back("99");
    return expected;
  };
  for (int frame = 0; frame < 2; ++frame) {
    events.clear();
    Frames(1);
    EXPECT_EQ(events, expect(-1)) << "frame " << frame;
  }
  // Swept by now: the places the components hold must still be theirs.
  counters[5]->SetEnabled(false);
  events.clear();
  Frames(1);
  EXPECT_EQ(events, expect(5));
}

TEST_F(ActivationTest, PartsWithOnlyEnableHooksRunThemInOrderAndChangesOnTheWayAreKept) {
  // After its first activation such an object is switched by flags and its hooks alone; a hook that
  // changes the object on the way (switches it off, adds a part, destroys one) must leave every part
  // as the full walk would.
  SceneObject& bag = SceneObject::Create("Bag");
  auto& a = bag.AddComponent<Hooked>();
  a.label = "A";
  auto& plain = bag.AddComponent<Plain>();
  auto& b = bag.AddComponent<Hooked>();
  b.label = "B";
  bag.SetActive(false);
  bag.SetActive(true);
  bag.SetActive(false);
  events.clear();
  using Events = std::vector<std::string>;

  bag.SetActive(true);
  bag.SetActive(false);
  b.SetEnabled(false);  // a part switched off while its object is off stays quiet
  bag.SetActive(true);
  EXPECT_TRUE(plain.isActiveAndEnabled());
  bag.SetActive(false);
  b.SetEnabled(true);
  EXPECT_EQ(events,
            (Events{"A.OnEnable", "B.OnEnable", "A.OnDisable", "B.OnDisable", "A.OnEnable", "A.OnDisable"}));

  events.clear();
  a.onEnable = [&] { bag.SetActive(false); };
  bag.SetActive(true);
  EXPECT_EQ(events, (Events{"A.OnEnable", "A.OnDisable"}));
  EXPECT_FALSE(a.isActiveAndEnabled() || plain.isActiveAndEnabled() || b.isActiveAndEnabled());

  events.clear();
  Hooked* c = nullptr;
  a.onEnable = [&] {
    c = &bag.AddComponent<Hooked>();
    c->label = "C";
  };
  bag.SetActive(true);
  EXPECT_EQ(events, (Events{"A.OnEnable", "H.OnEnable", "B.OnEnable"}));  // C, enabled as it is added
  EXPECT_TRUE(a.isActiveAndEnabled() && plain.isActiveAndEnabled() && b.isActiveAndEnabled());

  events.clear();
  a.onDisable = [&] { DestroyImmediate(c); };
  bag.SetActive(false);
  EXPECT_EQ(events, (Events{"A.OnDisable", "C.OnDisable", "B.OnDisable"}));
  EXPECT_FALSE(a.isActiveAndEnabled() || plain.isActiveAndEnabled() || b.isActiveAndEnabled());
  EXPECT_EQ(bag.GetComponents<Hooked>().size(), 2u);

  events.clear();
  bag.SetActive(true);
  bag.SetActive(false);
  EXPECT_EQ(events, (Events{"A.OnEnable", "B.OnEnable", "A.OnDisable", "B.OnDisable"}));
}

}  // namespace
