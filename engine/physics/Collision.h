#pragma once
// Collision: what a contact callback tells the receiver about the other side.
//
// The receiver is every component of one collider's object and of that collider's body's object;
// "other" is the other collider of the pair. The references are checked: they are alive when the
// callback is entered, and a callback that destroys the other side makes them test false.

#include <array>
#include <cstdint>

#include "engine/math/Vector3.h"
#include "engine/scene/Ref.h"

namespace engine {

class Collider;
class RigidBody;
class SceneObject;
class Transform;

struct ContactPoint {
  Vector3 point;            ///< world position of the contact, on the other collider's surface
  Vector3 normal;           ///< unit direction from the other collider toward the receiver's
  float separation = 0.f;   ///< distance between the surfaces (negative: penetration)
};

struct Collision {
  Ref<Collider> collider;       ///< the other collider
  Ref<RigidBody> rigidBody;     ///< its body; empty for a static collider
  Ref<SceneObject> sceneObject; ///< the other body's object, or the other collider's own when it has no body
  Ref<Collider> thisCollider;   ///< the receiver's side of the pair
  Vector3 relativeVelocity;     ///< the other body's velocity minus the receiver's, as they met
  Vector3 impulse;              ///< total impulse the solver applied at the contacts in that step
  std::array<ContactPoint, 4> contacts{};
  uint8_t contactCount = 0;     ///< 0 for an exit

  Transform* transform() const;  ///< the other scene object's transform, or nullptr once it is gone
};

}  // namespace engine
