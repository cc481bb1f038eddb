// A physics callback that throws is contained at that call: the other side still hears the contact.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "PhysicsFixture.h"

namespace physicstest {
namespace {

TEST_F(PhysicsTest, AThrowingCallbackLeavesTheOtherSidesCallbackDelivered) {
  ExpectErrorLines();
  struct Case {
    bool trigger;
    const char* thrower;  // the side whose callback throws
  };
  const Case cases[] = {{false, "A"}, {false, "B"}, {true, "A"}, {true, "B"}};
  for (const Case& c : cases) {
    const std::string event = c.trigger ? "TriggerEnter" : "CollisionEnter";
    SCOPED_TRACE(event + " thrown by " + c.thrower);
    // One holds the recorded callbacks, the other the engine's log lines; both are emptied so that
    // each case counts only its own.
    log.clear();
    log_.Clear();
    SceneObject& a = Object("A", {0.f, 0.f, 0.f});
    // Unit boxes with centres 0.3 apart overlap from the start, so the enter event needs no
    // movement.
    SceneObject& b = Object("B", {0.3f, 0.f, 0.f});
    Box(a, {1.f, 1.f, 1.f}, c.trigger);
    Box(b, {1.f, 1.f, 1.f});
    Body(a, false, false);
    Body(b, false, false);
    for (SceneObject* o : {&a, &b}) {
      Recorder& r = Record(*o);
      if (o->name() == c.thrower)
        r.onEvent = [](const std::string&, Collider*, const Collision*) { throw std::runtime_error("bag jammed"); };
    }
    Steps(2);
    // The thrower's own event is expected too, so it must be recorded before onEvent throws.
    EXPECT_EQ(Count("A:" + event + ":B"), 1);
    EXPECT_EQ(Count("B:" + event + ":A"), 1);
    // Comparing the whole list also rules out a second error line.
    EXPECT_EQ(log_.Texts(LogLevel::Error),
              std::vector<std::string>{"On" + event + " of physicstest::Recorder on '" + c.thrower + "' failed: bag jammed"});
    DestroyImmediate(&a);
    DestroyImmediate(&b);
    // A step without the two objects, so that the next case starts from a settled world.
    Steps(1);
  }
}

}  // namespace
}  // namespace physicstest
