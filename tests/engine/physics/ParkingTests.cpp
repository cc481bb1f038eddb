// A body switched off with its object (a pooled bag's return) stays parked in Bullet's world with its
// colliders still attached, and comes back with them. Whatever changed while it was away (its
// collider resized, rescaled, switched off, destroyed, a collider added) must show when it is back,
// and a body destroyed on its own must leave its collider behind as a static one.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/physics/PhysicsFixture.h"

namespace physicstest {
namespace {

struct AwayCase {
  std::string name;
  std::function<void(SceneObject& bag, BoxCollider& box)> whileAway;
  std::optional<float> restHeight;  // the bag's centre once it has come to rest; none: it fell through
  bool hasCollider;                 // some collider of the bag belongs to its body
};

void PrintTo(const AwayCase& c, std::ostream* os) {
  *os << c.name;
}

class ParkingTest : public PhysicsTest, public ::testing::WithParamInterface<AwayCase> {};

TEST_P(ParkingTest, WhatChangedWhileAwayShowsWhenTheBodyIsBack) {
  Floor();
  // The game's bag: the body before the collider, on one object without children.
  SceneObject& bag = Object("Bag", {0.f, 0.35f, 0.f});
  RigidBody& body = Body(bag);
  BoxCollider& box = Box(bag, {0.9f, 0.7f, 0.65f});
  Steps(20);
  ASSERT_NEAR(bag.transform().position().y, 0.35f, 0.02f);

  bag.SetActive(false);
  Steps(3);
  GetParam().whileAway(bag, box);
  bag.transform().SetPosition({0.f, 2.f, 0.f});
  bag.SetActive(true);
  Steps(120);

  if (GetParam().restHeight)
    EXPECT_NEAR(bag.transform().position().y, *GetParam().restHeight, 0.03f);
  else
    EXPECT_LT(bag.transform().position().y, -1.f);
  bool attached = false;
  for (auto* c : bag.GetComponents<Collider>()) attached = attached || c->attachedRigidBody() == &body;
  EXPECT_EQ(attached, GetParam().hasCollider);
}

INSTANTIATE_TEST_SUITE_P(
    Parking, ParkingTest,
    ::testing::Values(
        AwayCase{"Unchanged", [](SceneObject&, BoxCollider&) {}, 0.35f, true},
        AwayCase{"Resized", [](SceneObject&, BoxCollider& box) { box.size.y = 1.5f; }, 0.75f, true},
        AwayCase{"Rescaled",
                 [](SceneObject& bag, BoxCollider&) {
                   bag.transform().SetLocalScale({1.f, 2.f, 1.f});
                 },
                 0.7f, true},
        AwayCase{"ColliderSwitchedOff", [](SceneObject&, BoxCollider& box) { box.SetEnabled(false); },
                 std::nullopt, false},
        AwayCase{"ColliderDestroyed", [](SceneObject&, BoxCollider& box) { DestroyImmediate(&box); },
                 std::nullopt, false},
        AwayCase{"TallerColliderAdded",
                 [](SceneObject& bag, BoxCollider&) {
                   bag.AddComponent<BoxCollider>().size = {0.5f, 2.f, 0.5f};
                 },
                 1.f, true}),
    [](const ::testing::TestParamInfo<AwayCase>& param) { return param.param.name; });

TEST_F(PhysicsTest, BodyDestroyedAloneLeavesItsColliderAsAStaticOne) {
  Floor();
  SceneObject& block = Object("Block", {0.f, 0.5f, 0.f});
  RigidBody& body = Body(block);
  BoxCollider& box = Box(block, {1.f, 1.f, 1.f});
  Steps(20);
  ASSERT_EQ(box.attachedRigidBody(), &body);

  Destroy(&body);  // at the frame's end; the object stays active, its collider in the world
  Steps(1);
  block.transform().SetPosition({0.f, 3.f, 0.f});
  EXPECT_EQ(box.attachedRigidBody(), nullptr);
  SceneObject& crate = Object("Crate", {0.f, 5.f, 0.f});
  Body(crate);
  Box(crate, {1.f, 1.f, 1.f});
  Steps(120);
  EXPECT_NEAR(block.transform().position().y, 3.f, 1e-4f);  // static where it was put
  EXPECT_NEAR(crate.transform().position().y, 4.f, 0.03f);  // landed on it
}

TEST_F(PhysicsTest, ParkedBodyAndItsCollidersGoAwayInAnyOrder) {
  // Destroyed while parked (the body first, the collider first, or the whole object), or left
  // parked when the scene goes: nothing refers to what is gone (the sanitizer build checks it).
  Floor();
  std::vector<SceneObject*> bags;
  for (int i = 0; i < 4; ++i) {
    SceneObject& bag = Object("Bag" + std::to_string(i), {2.f * static_cast<float>(i), 0.35f, 0.f});
    Body(bag);
    Box(bag, {0.9f, 0.7f, 0.65f});
    bags.push_back(&bag);
  }
  Steps(5);
  for (SceneObject* bag : bags) bag->SetActive(false);
  Steps(1);
  DestroyImmediate(bags[0]->GetComponent<RigidBody>());
  DestroyImmediate(bags[1]->GetComponent<BoxCollider>());
  DestroyImmediate(bags[2]);
  Steps(1);
  bags[0]->SetActive(true);  // a collider without its body: static
  bags[1]->SetActive(true);  // a body without its collider: falls
  Steps(60);
  EXPECT_EQ(world().bodyCount(), 1u);
  EXPECT_EQ(world().colliderCount(), 2u);  // the floor and bag 0's
  EXPECT_NEAR(bags[0]->transform().position().y, 0.35f, 1e-4f);
  EXPECT_LT(bags[1]->transform().position().y, -1.f);
  engine().ResetScene();  // bag 3 still parked
  Steps(1);
  EXPECT_EQ(world().bodyCount(), 0u);
  EXPECT_EQ(world().colliderCount(), 0u);
}

}  // namespace
}  // namespace physicstest
