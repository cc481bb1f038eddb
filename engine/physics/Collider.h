#pragma once
// Collider: a shape of the physics world on a scene object (box, sphere or capsule).
//
// Contract:
// - A collider belongs to the nearest RigidBody on its object or up its parent chain and moves with
//   it; without one it is static (it still follows its transform when that is moved from outside).
// - Its shape follows the transform's world scale. `center` is in the object's local frame.
// - A trigger takes no part in contacts; it reports overlaps (OnTriggerEnter/Exit) with every
//   collider when either side has a body, kinematic bodies and static triggers included.
// - Switching it off (or deactivating or destroying its object) takes it out of the world at once:
//   pairs it was part of end without an exit callback, and callbacks not yet delivered for them
//   are dropped.
// - The tuning fields may change at any time; they take effect before the next physics step (on
//   the own object of a sleeping body: when it wakes, see PhysicsWorld.h).

#include <cstdint>
#include <memory>

#include "engine/math/Vector3.h"
#include "engine/physics/PhysicsMaterial.h"
#include "engine/scene/Component.h"

namespace engine {

class TypeRegistry;

namespace detail {
struct ColliderState;
}
class PhysicsWorld;
class RigidBody;

// The geometry a collider asks for, in its object's local frame (before scale).
struct ShapeDesc {
  enum class Type : uint8_t { Box, Sphere, Capsule };
  Type type = Type::Box;
  Vector3 center;
  Vector3 size = Vector3::one();  ///< box edge lengths
  float radius = 0.5f;            ///< sphere and capsule
  float height = 2.f;             ///< capsule, end to end (caps included)
  int direction = 1;              ///< capsule axis: 0 x, 1 y, 2 z

  constexpr bool operator==(const ShapeDesc&) const = default;
};

class Collider : public Component {
 public:
  Collider();
  ~Collider() override;

  // ---- tuning (serialised) ----
  bool isTrigger = false;
  Vector3 center;  ///< local offset of the shape
  PhysicsMaterial material;

  // The body this collider moves with, or nullptr (static, or not in the world).
  RigidBody* attachedRigidBody() const;

  virtual ShapeDesc shapeDesc() const = 0;

  void OnEnable() override;
  void OnDisable() override;

  // The collider family (this base, its material and the three shapes) registers in Collider.cpp.
  static void Register(TypeRegistry& types);

 private:
  friend class PhysicsWorld;
  friend struct detail::ColliderState;
  PhysicsWorld* world_ = nullptr;
  std::unique_ptr<detail::ColliderState> state_;
};

}  // namespace engine
