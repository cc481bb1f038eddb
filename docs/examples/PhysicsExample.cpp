// docs/physics.md: a body falls onto a static floor and the floor hears the collision.

#include <gtest/gtest.h>

#include <string>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"

#include "GuideTest.h"

namespace {

using PhysicsGuide = GuideTest;

// [example]
// Counts the collisions that begin on its object.
class Thud : public engine::Component {
 public:
  int count = 0;
  std::string last;
  void OnCollisionEnter(const engine::Collision& collision) override {
    ++count;
    last = collision.sceneObject->name();
  }
};

TEST_F(PhysicsGuide, ABallFallsOntoTheFloor) {
  engine::EngineOptions options;
  options.persistSettings = false;
  engine::Engine engine(options);

  // A static floor: a collider without a body. Its top is at y = 0.
  engine::SceneObject& floor = engine::SceneObject::Create("Floor");
  floor.transform().SetPosition({0.f, -0.5f, 0.f});
  floor.AddComponent<engine::BoxCollider>().size = {20.f, 1.f, 20.f};
  Thud& thud = floor.AddComponent<Thud>();

  // A dynamic ball, 2 m up, under gravity.
  engine::SceneObject& ball = engine::SceneObject::Create("Ball");
  ball.transform().SetPosition({0.f, 2.f, 0.f});
  ball.AddComponent<engine::SphereCollider>().radius = 0.5f;
  engine::RigidBody& body = ball.AddComponent<engine::RigidBody>();

  engine.Run(2.f, 0.02f);  // one physics step (0.02 s) per frame

  EXPECT_EQ(thud.count, 1);  // dispatched after the step, never from inside the simulation
  EXPECT_EQ(thud.last, "Ball");
  EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.05f);  // resting on the floor
  EXPECT_NEAR(body.velocity().y, 0.f, 0.05f);
}
// [end]

}  // namespace
