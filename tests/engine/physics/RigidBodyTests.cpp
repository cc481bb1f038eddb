// Bodies: forces in their four modes, moves, the kinematic switch, constraints, drag, transform
// synchronisation.

#include <gtest/gtest.h>

#include "engine/physics/PhysicsFixture.h"

namespace physicstest {
namespace {

// Moves its body by `step` through MovePosition on every physics step, like the game's belt.
class Mover : public Component {
 public:
  Vector3 step;
  RigidBody* body = nullptr;
  void FixedUpdate() override { body->MovePosition(body->position() + step); }
};

TEST_F(PhysicsTest, KinematicBeltMovedEveryStepCarriesWhatRestsOnIt) {
  SceneObject& belt = Object("Belt", {0.f, -0.5f, 0.f});
  Box(belt, {4.f, 1.f, 40.f});
  RigidBody& beltBody = Body(belt, /*kinematic=*/true);
  SceneObject& bag = Object("Bag", {0.f, 0.6f, 5.f});
  Box(bag, {0.5f, 0.5f, 0.5f});
  RigidBody& bagBody = Body(bag);
  Steps(30);  // settles on the belt
  EXPECT_NEAR(bag.transform().position().z, 5.f, 1e-3f);

  auto& mover = belt.AddComponent<Mover>();
  mover.body = &beltBody;
  mover.step = {0.f, 0.f, -0.05f};
  Steps(100);

  EXPECT_NEAR(belt.transform().position().z, -5.f, 1e-3f);  // exactly 0.05 per step
  EXPECT_LT(bag.transform().position().z, 5.f - 3.5f);        // carried by friction, after a short slip
  EXPECT_NEAR(bag.transform().position().y, 0.25f, 0.05f);    // still on the belt
  EXPECT_NEAR(bagBody.velocity().z, -2.5f, 0.1f);             // at the belt's speed
  EXPECT_NEAR(bag.transform().position().x, 0.f, 1e-3f);
}

TEST_F(PhysicsTest, ForceModesScaleByStepAndMassAsDocumented) {
  struct Case {
    ForceMode mode;
    float expectedSpeed;  // of a 2 kg body pushed with 10 along x, after one step
  };
  const Case cases[] = {
      {ForceMode::Force, 10.f * kStep / 2.f},
      {ForceMode::Acceleration, 10.f * kStep},
      {ForceMode::Impulse, 10.f / 2.f},
      {ForceMode::VelocityChange, 10.f},
  };
  for (const Case& c : cases) {
    SceneObject& o = Object("Ball", {0.f, 10.f, 0.f});
    o.AddComponent<SphereCollider>();
    RigidBody& b = Body(o, false, /*gravity=*/false);
    b.mass = 2.f;
    b.angularDrag = 0.f;
    b.AddForce({10.f, 0.f, 0.f}, c.mode);
    b.AddTorque({0.f, 10.f, 0.f}, c.mode);
    Steps(1);
    EXPECT_NEAR(b.velocity().x, c.expectedSpeed, 1e-4f) << static_cast<int>(c.mode);
    EXPECT_GT(b.angularVelocity().y, 0.f) << static_cast<int>(c.mode);
    Steps(1);  // a force lasts one step only
    EXPECT_NEAR(b.velocity().x, c.expectedSpeed, 1e-4f) << static_cast<int>(c.mode);
    DestroyImmediate(&o);
  }
}

TEST_F(PhysicsTest, ForceOverOneStepEqualsImpulseOfForceTimesStep) {
  const Vector3 force{3.f, 150.f, -7.f};
  const Vector3 torque{0.5f, -2.f, 1.f};
  RigidBody* bodies[2];
  for (int i = 0; i < 2; ++i) {
    SceneObject& o = Object(i == 0 ? "Pushed" : "Struck", {10.f * static_cast<float>(i), 5.f, 0.f});
    o.AddComponent<SphereCollider>();
    bodies[i] = &Body(o);
    bodies[i]->angularDrag = 0.f;  // Bullet damps before it applies forces: keep the step pure
  }
  RigidBody& pushed = *bodies[0];
  RigidBody& struck = *bodies[1];
  pushed.AddForce(force, ForceMode::Force);
  pushed.AddTorque(torque, ForceMode::Force);
  struck.AddForce(force * kStep, ForceMode::Impulse);
  struck.AddTorque(torque * kStep, ForceMode::Impulse);
  Steps(10);

  auto expectNear = [](Vector3 a, Vector3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
  };
  expectNear(pushed.velocity(), struck.velocity());
  expectNear(pushed.angularVelocity(), struck.angularVelocity());
  expectNear(pushed.position(), struck.position() - Vector3(10.f, 0.f, 0.f));
  EXPECT_NEAR(pushed.velocity().y, 150.f * kStep - 9.81f * 10.f * kStep, 1e-3f);
  EXPECT_GT(pushed.angularVelocity().magnitude(), 0.f);
}

TEST_F(PhysicsTest, SwitchingToKinematicMidFlightStopsTheBody) {
  SceneObject& o = Object("Bag", {0.f, 2.f, 0.f});
  Box(o, {0.5f, 0.5f, 0.5f});
  RigidBody& b = Body(o);
  b.SetVelocity({1.f, 6.f, 2.f});
  Steps(10);
  b.isKinematic = true;
  Vector3 stopped = o.transform().position();
  EXPECT_EQ(b.velocity(), Vector3::zero());
  Steps(20);
  EXPECT_EQ(o.transform().position(), stopped);
  b.AddForce({0.f, 100.f, 0.f}, ForceMode::VelocityChange);  // ignored while kinematic
  Steps(5);
  EXPECT_EQ(o.transform().position(), stopped);

  b.isKinematic = false;  // released: it falls from rest
  Steps(5);
  EXPECT_LT(o.transform().position().y, stopped.y);
  EXPECT_NEAR(o.transform().position().x, stopped.x, 1e-4f);
}

TEST_F(PhysicsTest, ConstraintsFreezeWorldAxes) {
  SceneObject& o = Object("Runner", {0.f, 3.f, 0.f});
  o.AddComponent<CapsuleCollider>();
  RigidBody& b = Body(o);
  b.constraints = RigidBodyConstraints::FreezeRotation | RigidBodyConstraints::FreezePositionY;
  b.AddTorque({5.f, 5.f, 5.f}, ForceMode::Impulse);
  b.AddForce({1.f, 1.f, 0.f}, ForceMode::VelocityChange);
  Steps(25);
  EXPECT_NEAR(o.transform().position().y, 3.f, 1e-5f);  // neither gravity nor the push
  EXPECT_NEAR(o.transform().position().x, 0.5f, 1e-3f);
  EXPECT_TRUE(Quaternion::Approximately(o.transform().rotation(), Quaternion::identity()));
  EXPECT_EQ(b.angularVelocity(), Vector3::zero());
}

TEST_F(PhysicsTest, DragShrinksSpeedPerStep) {
  SceneObject& o = Object("Puck", {0.f, 0.f, 0.f});
  o.AddComponent<SphereCollider>();
  RigidBody& b = Body(o, false, false);
  b.drag = 5.f;
  b.SetVelocity({10.f, 0.f, 0.f});
  Steps(3);
  EXPECT_NEAR(b.velocity().x, 10.f / std::pow(1.f + 5.f * kStep, 3.f), 1e-3f);
}

TEST_F(PhysicsTest, DynamicMovePositionTeleportsWithinTheStepAndKeepsVelocity) {
  SceneObject& o = Object("Ball", {0.f, 0.f, 0.f});
  o.AddComponent<SphereCollider>();
  RigidBody& b = Body(o, false, false);
  b.SetVelocity({1.f, 0.f, 0.f});
  b.MovePosition({5.f, 0.f, 0.f});
  b.MoveRotation(Quaternion::Euler(0.f, 90.f, 0.f));
  Steps(1);
  EXPECT_NEAR(o.transform().position().x, 5.f + 1.f * kStep, 1e-4f);
  EXPECT_TRUE(Quaternion::Approximately(o.transform().rotation(), Quaternion::Euler(0.f, 90.f, 0.f)));
  EXPECT_NEAR(b.velocity().x, 1.f, 1e-5f);
}

TEST_F(PhysicsTest, TransformsMovedFromOutsideArePushedBeforeTheStep) {
  Floor();
  SceneObject& bag = Object("Bag", {0.f, 0.25f, 0.f});
  Box(bag, {0.5f, 0.5f, 0.5f});
  RigidBody& bagBody = Body(bag);
  Steps(150);  // settled and asleep
  EXPECT_TRUE(bagBody.IsSleeping());

  // A dynamic body set somewhere else is taken there, awake.
  bag.transform().SetPosition({8.f, 3.f, 0.f});
  Steps(1);
  EXPECT_NEAR(bag.transform().position().x, 8.f, 1e-4f);
  EXPECT_LT(bag.transform().position().y, 3.f);
  EXPECT_GT(bag.transform().position().y, 2.9f);

  // A kinematic body follows a moving parent without a body, and its collider with it.
  SceneObject& gate = Object("Gate", {20.f, 1.f, 0.f});
  Box(gate, {2.f, 2.f, 2.f}, /*trigger=*/true);
  Record(gate);
  SceneObject& cart = Object("Cart", {0.f, 1.f, 10.f});
  SceneObject& carrier = Object("Carrier", {0.f, 1.f, 10.f}, &cart.transform());
  Box(carrier, {1.f, 1.f, 1.f});
  Body(carrier, /*kinematic=*/true);
  Steps(2);
  EXPECT_TRUE(log.empty());
  cart.transform().SetPosition({20.f, 1.f, 0.f});
  Steps(2);
  EXPECT_EQ(Count("Gate:TriggerEnter:Carrier"), 1);

  // A static collider moved from outside is followed too: it now reaches the resting bag.
  Steps(150);
  log.clear();
  Record(bag);
  gate.transform().SetPosition(bag.transform().position());
  Steps(2);
  EXPECT_EQ(Count("Bag:TriggerEnter:Gate"), 1);
  EXPECT_EQ(Count("Gate:TriggerExit:Carrier"), 1);
}

}  // namespace
}  // namespace physicstest
