#pragma once
// Shared set-up for the physics tests: one physics step per frame, and a recorder of callbacks.

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/Transform.h"
#include "support/EngineFixture.h"

namespace physicstest {

using namespace engine;

// Writes "<own object>:<Event>:<other object>" for every callback it receives. For collisions the
// other object is the collision's scene object; for triggers the other collider's object.
class Recorder : public Component {
 public:
  std::vector<std::string>* log = nullptr;
  std::function<void(const std::string& event, Collider* trigger, const Collision* collision)> onEvent;
  Collision lastEnter;

  void OnTriggerEnter(Collider& other) override { Add("TriggerEnter", other.name(), &other, nullptr); }
  void OnTriggerExit(Collider& other) override { Add("TriggerExit", other.name(), &other, nullptr); }
  void OnCollisionEnter(const Collision& c) override {
    lastEnter = c;
    Add("CollisionEnter", c.sceneObject->name(), nullptr, &c);
  }
  void OnCollisionExit(const Collision& c) override { Add("CollisionExit", c.sceneObject->name(), nullptr, &c); }

 private:
  void Add(const std::string& event, const std::string& other, Collider* trigger, const Collision* collision) {
    if (log) log->push_back(name() + ":" + event + ":" + other);
    if (onEvent) onEvent(event, trigger, collision);
  }
};

class PhysicsTest : public testsupport::EngineTest {
 protected:
  static constexpr float kStep = 0.02f;

  PhysicsWorld& world() { return PhysicsWorld::Get(); }
  // One frame of exactly one physics step.
  void Steps(int count) { Frames(count, kStep); }

  SceneObject& Object(const std::string& name, Vector3 position, Transform* parent = nullptr) {
    SceneObject& o = SceneObject::Create(name, parent);
    o.transform().SetPosition(position);
    return o;
  }
  BoxCollider& Box(SceneObject& o, Vector3 size, bool trigger = false) {
    auto& c = o.AddComponent<BoxCollider>();
    c.size = size;
    c.isTrigger = trigger;
    return c;
  }
  RigidBody& Body(SceneObject& o, bool kinematic = false, bool gravity = true) {
    auto& b = o.AddComponent<RigidBody>();
    b.isKinematic = kinematic;
    b.useGravity = gravity;
    return b;
  }
  Recorder& Record(SceneObject& o) {
    auto& r = o.AddComponent<Recorder>();
    r.log = &log;
    return r;
  }
  // A wide static floor whose top is at y = 0.
  SceneObject& Floor() {
    SceneObject& f = Object("Floor", {0.f, -0.5f, 0.f});
    Box(f, {40.f, 1.f, 40.f});
    return f;
  }

  int Count(const std::string& entry) const { return static_cast<int>(std::count(log.begin(), log.end(), entry)); }
  size_t IndexOf(const std::string& entry) const {
    return static_cast<size_t>(std::find(log.begin(), log.end(), entry) - log.begin());
  }

  std::vector<std::string> log;
};

}  // namespace physicstest
