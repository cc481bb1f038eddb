#pragma once
// Element: a bag. Its colour is its object's tag ("Red", "Blue", "Yellow", "Green"); `color` is
// authored but read by nothing. Bags are made hidden by their section at level creation, released
// by the spawner, carried and handed over by the carrier; one that enters any trigger while free is
// lost. The scene owns the bag; lists only refer to it.

#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace engine {
class Collider;
class RigidBody;
class TypeRegistry;
}  // namespace engine

class Element : public engine::Component {
 public:
  engine::Ref<engine::RigidBody> rb;  ///< the own rigid body, found on creation
  engine::Ref<engine::Collider> col;  ///< first collider of the object or its children (inactive too)
  std::string color;
  // Run-time, not scene data: how many of the hub's once-a-second looks in a row found the bag at
  // rest out of the carrier's reach (GameManager::RestingBagRoutine). One look can catch a bag at
  // a standstill for an instant -- just released, at the top of a bounce -- so from the second
  // one on it no longer counts as in play; any motion sets it back to 0.
  int strandedLooks = 0;

  void Awake() override;
  // Lost: a light pulse, out of the hub's free bags, then the hub's fail check.
  void OnTriggerEnter(engine::Collider& other) override;

  static void Register(engine::TypeRegistry& types);
};
