// Game code that throws is contained at the one call that threw: one error line naming the call,
// the object and the exception's text, and the frame goes on with the next call.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/data/Bindings.h"
#include "engine/data/TypeRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Transform.h"
#include "engine/tween/Tweens.h"
#include "support/EngineFixture.h"

namespace faulttest {

using namespace engine;

// Records each hook it gets as "<label>.<hook>" and throws in the one named by `throwIn`.
class Thrower : public Component {
 public:
  std::vector<std::string>* log = nullptr;
  std::string label = "T";
  std::string throwIn;
  Ref<Component> gone;  // a destroyed component: dereferencing it is the fault game code makes

  void Awake() override { Hook("Awake"); }
  void OnEnable() override { Hook("OnEnable"); }
  void Start() override { Hook("Start"); }
  void FixedUpdate() override { Hook("FixedUpdate"); }
  void Update() override { Hook("Update"); }
  void LateUpdate() override { Hook("LateUpdate"); }
  void OnGui() override { Hook("OnGui"); }
  void OnDisable() override { Hook("OnDisable"); }
  void OnDestroy() override { Hook("OnDestroy"); }
  void Poke() { Hook("Poke"); }

 private:
  void Hook(const char* hook) {
    if (log) log->push_back(label + "." + hook);
    if (throwIn != hook) return;
    if (gone) throw std::logic_error("the test left `gone` alive");
    gone->enabled();  // throws DeadReferenceError
  }
};

// Thrown by every Thrower: what a dead Ref says when dereferenced.
constexpr const char* kDeadRef = "dereferenced a destroyed object";

class FaultTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    static const bool registered = [] {
      Types().Type<Thrower>("Thrower").Operation("Poke", &Thrower::Poke);
      return true;
    }();
    (void)registered;
    ExpectErrorLines();  // every test here provokes faults and checks their lines itself
  }

  // A Thrower on a fresh object "Hall/<name>"; `throwIn` names its failing hook.
  Thrower& Make(const std::string& name, const std::string& throwIn = "", bool active = true) {
    if (!hall_) hall_ = &SceneObject::Create("Hall");
    SceneObject& o = SceneObject::Create(name, &hall_->transform());
    if (!active) o.SetActive(false);
    Thrower& t = AddThrower(o, name, throwIn);
    return t;
  }
  Thrower& AddThrower(SceneObject& o, const std::string& label, const std::string& throwIn) {
    // The fields are set before AddComponent runs Awake, through a component added inactive.
    bool wasActive = o.activeSelf();
    o.SetActive(false);
    Thrower& t = o.AddComponent<Thrower>();
    t.log = &events_;
    t.label = label;
    t.throwIn = throwIn;
    t.gone = DeadComponent();
    o.SetActive(wasActive);
    return t;
  }
  Ref<Component> DeadComponent() {
    SceneObject& o = SceneObject::Create("Doomed");
    Ref<Component> ref(&o.transform());
    DestroyImmediate(&o);
    return ref;
  }
  std::vector<std::string> Errors() const { return log_.Texts(LogLevel::Error); }
  int Count(const std::string& e) const { return static_cast<int>(std::count(events_.begin(), events_.end(), e)); }

  SceneObject* hall_ = nullptr;
  std::vector<std::string> events_;
};

TEST_F(FaultTest, AThrowingUpdateLeavesTheOthersUpdatedThisFrameAndTheNext) {
  Make("A");
  Make("B", "Update");
  Make("C");
  Frames(1);
  EXPECT_EQ(Count("A.Update"), 1);
  EXPECT_EQ(Count("B.Update"), 1);
  EXPECT_EQ(Count("C.Update"), 1);
  EXPECT_EQ(Errors(), std::vector<std::string>{"Update of Thrower on 'Hall/B' failed: " + std::string(kDeadRef)});

  // The hook loop's bookkeeping survived: the next frame runs every one again, and changes made
  // during it (a component added, one destroyed) take effect as usual.
  Make("D");
  Destroy(&hall_->transform().Find("A")->sceneObject());
  Frames(1);
  EXPECT_EQ(Count("A.Update"), 2);
  EXPECT_EQ(Count("B.Update"), 2);
  EXPECT_EQ(Count("C.Update"), 2);
  EXPECT_EQ(Count("D.Update"), 1);
  Frames(1);
  EXPECT_EQ(Count("A.Update"), 2) << "destroyed at the end of the last frame";
  EXPECT_EQ(Count("C.Update"), 3);
  EXPECT_EQ(Count("D.Update"), 2);
  EXPECT_EQ(Errors().size(), 3u);
}

TEST_F(FaultTest, EachLifecycleHookIsContainedAndTheNextComponentStillRuns) {
  const char* hooks[] = {"Awake",      "OnEnable", "Start",     "FixedUpdate", "Update",
                         "LateUpdate", "OnGui",    "OnDisable", "OnDestroy"};
  for (const char* hook : hooks) {
    SCOPED_TRACE(hook);
    events_.clear();
    log_.Clear();
    SceneObject& o = SceneObject::Create("Belt", &SceneObject::Create("Line").transform());
    o.SetActive(false);
    AddThrower(o, "First", hook);
    AddThrower(o, "Second", "");
    o.SetActive(true);  // Awake, OnEnable
    Frames(1, 0.02f);   // Start, FixedUpdate, Update, LateUpdate, OnGui
    o.SetActive(false);  // OnDisable
    DestroyImmediate(&o.transform().parent()->sceneObject());  // OnDestroy
    EXPECT_EQ(Errors(), std::vector<std::string>{std::string(hook) + " of Thrower on 'Line/Belt' failed: " + kDeadRef});
    EXPECT_EQ(Count("First." + std::string(hook)), 1);
    EXPECT_EQ(Count("Second." + std::string(hook)), 1);
    EXPECT_EQ(Count("Second.Update"), 1) << "the frame went on";
  }
}

TEST_F(FaultTest, ADestroyedObjectsFaultIsLoggedWithoutItsPath) {
  // An Update that destroys its own object at once and then throws: the object is gone by the
  // time the fault is logged, so the line names no object.
  struct SelfDestroyer : Component {
    void Update() override {
      DestroyImmediate(&sceneObject());
      throw std::runtime_error("after the end");
    }
  };
  SceneObject::Create("Lone").AddComponent<SelfDestroyer>();
  Make("After");
  Frames(1);
  EXPECT_EQ(Errors(), std::vector<std::string>{"Update failed: after the end"});
  EXPECT_EQ(Count("After.Update"), 1);
}

TEST_F(FaultTest, RoutinesTweenStepsBindingsAndListenersShareTheLineShape) {
  Thrower& host = Make("Host");
  struct Failing {
    static Routine Body() {
      co_await NextFrame{};
      throw std::runtime_error("routine broke");
    }
  };
  host.StartRoutine("Blink", Failing::Body());

  Transform& bag = Make("Bag").transform();
  int laterSteps = 0;
  Tweens::LocalMoveX(bag, 1.f, 0.01f).OnComplete([] { throw std::runtime_error("step broke"); });
  Tweens::LocalMoveY(bag, 1.f, 0.01f).OnComplete([&] { laterSteps++; });

  Thrower& target = Make("Target", "Poke");
  Event<> onClick;
  AddBinding(onClick, Binding{Ref<Object>(&target), "Poke", {}});
  int heard = 0;
  onClick.AddListener(host, [](void) { throw std::runtime_error("listener broke"); });
  onClick.AddListener([] { throw std::runtime_error("anonymous broke"); });
  onClick.AddListener([&] { heard++; });

  Frames(1);
  onClick.Invoke();
  EXPECT_EQ(laterSteps, 1);
  EXPECT_EQ(heard, 1);
  EXPECT_EQ(Errors(), (std::vector<std::string>{
                          "Routine 'Blink' of Thrower on 'Hall/Host' failed and was stopped: routine broke",
                          "Tween completion step of 'Hall/Bag' failed: step broke",
                          "Scene binding 'Poke' of Thrower on 'Hall/Target' failed: " + std::string(kDeadRef),
                          "Event listener of Thrower on 'Hall/Host' failed: listener broke",
                          "Event listener failed: anonymous broke",
                      }));
  EXPECT_EQ(host.RunningRoutineCount(), 0u);
}

}  // namespace faulttest
