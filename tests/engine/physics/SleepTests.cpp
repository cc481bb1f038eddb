// Sleeping: our world against a raw Bullet world holding the same pile. Built alike, the two must
// simulate the very same pile bit for bit, so they fall asleep in the same step. The comparison is
// exact on purpose: a pile is chaotic (a start rotation one bit apart changes when it sleeps by
// hundreds of steps), so any disturbance from our side (a pose pushed back, a body re-activated, a
// renormalised rotation) shows as a different pose within a few steps.

#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/physics/PhysicsFixture.h"

namespace physicstest {
namespace {

constexpr float kFriction = 0.6f;  // PhysicsMaterial's default, on boxes and floor alike

// The same scene in plain Bullet, as a Bullet program would set it up.
struct RawPile {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  btBoxShape floorShape{btVector3(20.f, 0.5f, 20.f)};
  btBoxShape boxShape{btVector3(0.5f, 0.5f, 0.5f)};
  std::unique_ptr<btRigidBody> floor;
  std::vector<std::unique_ptr<btRigidBody>> boxes;

  RawPile() {
    world.setGravity(btVector3(0.f, -9.81f, 0.f));
    world.setForceUpdateAllAabbs(false);
    floor = std::make_unique<btRigidBody>(0.f, nullptr, &floorShape);
    floor->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0.f, -0.5f, 0.f)));
    floor->setFriction(kFriction);
    world.addRigidBody(floor.get());
  }
  ~RawPile() {
    for (auto& b : boxes) world.removeRigidBody(b.get());
    world.removeRigidBody(floor.get());
  }
  // A unit box of 1 kg without damping, at the pose our transform holds.
  void Add(const Transform& t) {
    Vector3 p = t.position();
    Quaternion q = t.rotation();
    btVector3 inertia;
    boxShape.calculateLocalInertia(1.f, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(1.f, nullptr, &boxShape, inertia);
    info.m_startWorldTransform = btTransform(btQuaternion(q.x, q.y, q.z, q.w), btVector3(p.x, p.y, p.z));
    info.m_friction = kFriction;
    boxes.push_back(std::make_unique<btRigidBody>(info));
    world.addRigidBody(boxes.back().get());
  }
  void Step() { world.stepSimulation(0.02f, 0, 0.02f); }
};

class SleepTest : public PhysicsTest {
 protected:
  RawPile raw;
  std::vector<RigidBody*> boxes;
  int woken = 0;  // of the first `watched` boxes, those seen awake in the last StepUntilAsleep

  void AddBox(Vector3 position, Quaternion rotation) {
    SceneObject& o = Object("Box" + std::to_string(boxes.size()), position);
    o.transform().SetRotation(rotation);
    o.AddComponent<BoxCollider>();
    RigidBody& b = Body(o);
    b.angularDrag = 0.f;
    boxes.push_back(&b);
    raw.Add(o.transform());
  }

  // Steps both worlds until every box of both is asleep, comparing all boxes after each step.
  // Returns the steps taken, or -1 after a difference (reported) or when they never all sleep.
  int StepUntilAsleep(int maxSteps, size_t watched = 0) {
    std::vector<bool> seenAwake(watched, false);
    woken = 0;
    for (int step = 1; step <= maxSteps; ++step) {
      Steps(1);
      raw.Step();
      bool allAsleep = true;
      for (size_t i = 0; i < boxes.size(); ++i) {
        const Vector3 ours = boxes[i]->position();
        const btVector3& theirs = raw.boxes[i]->getWorldTransform().getOrigin();
        const bool asleep = boxes[i]->IsSleeping();
        if (ours.x != theirs.x() || ours.y != theirs.y() || ours.z != theirs.z() || asleep == raw.boxes[i]->isActive()) {
          ADD_FAILURE() << "box " << i << " differs from raw Bullet's after step " << step << ": (" << ours.x << ", "
                        << ours.y << ", " << ours.z << ") " << (asleep ? "asleep" : "awake") << " against ("
                        << theirs.x() << ", " << theirs.y() << ", " << theirs.z() << ") "
                        << (raw.boxes[i]->isActive() ? "awake" : "asleep");
          return -1;
        }
        allAsleep = allAsleep && asleep;
        if (!asleep && i < watched && !seenAwake[i]) {
          seenAwake[i] = true;
          ++woken;
        }
      }
      if (allAsleep) return step;
    }
    ADD_FAILURE() << "not all asleep after " << maxSteps << " steps";
    return -1;
  }
};

TEST_F(SleepTest, PileFallsAsleepInTheStepRawBulletDoesAndWakesAsItDoes) {
  Floor();
  // 48 boxes in four loose layers, turned a little so that they tumble onto each other.
  uint32_t seed = 12345u;
  auto next = [&] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24) - 0.5f;  // -0.5 .. 0.5
  };
  for (int i = 0; i < 48; ++i) {
    const float x = static_cast<float>(i % 4) * 1.5f + next() * 0.3f;
    const float z = static_cast<float>(i / 4 % 3) * 1.5f + next() * 0.3f;
    const float y = 0.6f + static_cast<float>(i / 12) * 1.25f;
    AddBox({x, y, z}, Quaternion::Euler(next() * 8.f, next() * 40.f, next() * 8.f));
  }
  ASSERT_GT(StepUntilAsleep(1500), 0);

  // A box dropped onto the sleeping pile: Bullet wakes the boxes it lands on from inside its step,
  // and those must write their poses back like any awake body.
  const size_t pile = boxes.size();
  AddBox({2.2f, 6.f, 1.4f}, Quaternion::Euler(10.f, 30.f, 0.f));
  ASSERT_GT(StepUntilAsleep(1500, pile), 0);
  EXPECT_GT(woken, 1) << "the dropped box woke none of the " << pile << " below it";
}

TEST_F(PhysicsTest, SleepingBodyOnAMovingBodysObjectIsCarriedInTheWorldToo) {
  // Either body may join first: the rider learns that it rides on a body from the carrier's joining
  // after it, or from the carrier's body above it when it joins. A rider may carry a rider too.
  const struct {
    const char* name;
    bool riderFirst, second;
  } cases[] = {{"the rider's body joins first", true, false},
               {"the carrier's body joins first", false, false},
               {"a rider on the rider, bodies joining from the carrier up", false, true}};
  float x = 0.f;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SceneObject& carrier = Object(std::string("Carrier ") + c.name, {x, 1.f, 0.f});
    SceneObject& rider = Object(std::string("Rider ") + c.name, {x, 3.f, 0.f}, &carrier.transform());
    SceneObject& top = Object(std::string("Top ") + c.name, {x, 5.f, 0.f}, &rider.transform());
    x += 10.f;
    Box(carrier, {1.f, 1.f, 1.f});
    Box(rider, {0.5f, 0.5f, 0.5f});
    std::vector<RigidBody*> riders;
    if (c.riderFirst) riders.push_back(&Body(rider, false, /*gravity=*/false));
    RigidBody& carrierBody = Body(carrier, /*kinematic=*/true);
    if (!c.riderFirst) riders.push_back(&Body(rider, false, /*gravity=*/false));
    if (c.second) {
      Box(top, {0.5f, 0.5f, 0.5f});
      riders.push_back(&Body(top, false, /*gravity=*/false));
    }
    // A rider's writes while it settles move the one on it, which then settles after it.
    Steps(c.second ? 300 : 150);
    for (RigidBody* body : riders) ASSERT_TRUE(body->IsSleeping()) << body->sceneObject().name();

    const float start = carrier.transform().position().x;
    for (int i = 0; i < 10; ++i) {
      carrierBody.MovePosition(carrierBody.position() + Vector3(0.1f, 0.f, 0.f));
      Steps(1);
    }
    // Woken, each writes back the pose it has in the world: where the carrier took it.
    for (RigidBody* body : riders) body->WakeUp();
    Steps(1);
    for (RigidBody* body : riders) {
      EXPECT_NEAR(body->transform().position().x, start + 1.f, 1e-4f) << body->sceneObject().name();
      EXPECT_NEAR(body->transform().localPosition().x, 0.f, 1e-4f) << body->sceneObject().name();
    }
  }
}

}  // namespace
}  // namespace physicstest
