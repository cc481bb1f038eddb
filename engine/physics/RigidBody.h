#pragma once
// RigidBody: puts its scene object under the physics world's control.
//
// Contract:
// - Units: metres, kilograms, seconds; angular velocity in radians per second, about world axes.
// - The body's origin is its transform's world position and also its centre of mass.
// - The colliders on its object and on its children (down to the next RigidBody) make its shape.
//   A body without an enabled collider still moves under gravity and forces but touches nothing.
// - The tuning fields below may be changed at any time; they take effect before the next physics
//   step (or at once when one of the operations below reads the body). A sleeping body takes them
//   when it wakes (PhysicsWorld.h).
// - A dynamic body writes its pose to its transform after every step. A kinematic one is moved
//   only by its transform (a teleport: nothing is carried) or by MovePosition/MoveRotation, which
//   give it a velocity for that step so that what rests on it is carried by friction.
// - A RigidBody cannot be switched off; it joins the world while its object is active.

#include <cstdint>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"

namespace engine {

class TypeRegistry;

namespace detail {
struct BodyState;
}
class PhysicsWorld;

// How AddForce and AddTorque apply their vector.
enum class ForceMode : uint8_t {
  Force,           ///< newtons (newton metres), applied over the next physics step: scaled by the step and the mass
  Acceleration,    ///< metres per second squared, over the next step: scaled by the step, not by the mass
  Impulse,         ///< newton seconds, at once: scaled by the mass, not by the step
  VelocityChange,  ///< metres per second, at once: neither scaled by the step nor by the mass
};

// Axes the solver may not move (position) or turn (rotation) the body along, in world space.
enum class RigidBodyConstraints : uint8_t {
  None = 0,
  FreezePositionX = 1 << 0,
  FreezePositionY = 1 << 1,
  FreezePositionZ = 1 << 2,
  FreezeRotationX = 1 << 3,
  FreezeRotationY = 1 << 4,
  FreezeRotationZ = 1 << 5,
  FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ,
  FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ,
  FreezeAll = FreezePosition | FreezeRotation,
};
constexpr RigidBodyConstraints operator|(RigidBodyConstraints a, RigidBodyConstraints b) {
  return static_cast<RigidBodyConstraints>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b));
}
constexpr RigidBodyConstraints operator&(RigidBodyConstraints a, RigidBodyConstraints b) {
  return static_cast<RigidBodyConstraints>(static_cast<uint8_t>(a) & static_cast<uint8_t>(b));
}
constexpr bool HasFlag(RigidBodyConstraints set, RigidBodyConstraints flag) { return (set & flag) == flag; }

class RigidBody final : public Component {
 public:
  RigidBody();
  ~RigidBody() override;

  // ---- tuning (serialised) ----
  float mass = 1.f;          ///< kilograms, > 0 (smaller values count as 1e-7)
  float drag = 0.f;          ///< linear drag: speed shrinks by 1 / (1 + drag * step) per step
  float angularDrag = 0.05f; ///< the same for the angular speed
  bool useGravity = true;
  bool isKinematic = false;  ///< moved only by its transform and by MovePosition/MoveRotation
  RigidBodyConstraints constraints = RigidBodyConstraints::None;

  // ---- state ----
  // Velocities of a kinematic body are those of its last move; setting them does nothing.
  Vector3 velocity() const;
  void SetVelocity(Vector3 velocity);
  Vector3 angularVelocity() const;
  void SetAngularVelocity(Vector3 radiansPerSecond);

  // The pose of the body: its transform's world pose (written after every step).
  Vector3 position() const;
  Quaternion rotation() const;

  // No effect on a kinematic body, or while the body is not in the world.
  void AddForce(Vector3 force, ForceMode mode = ForceMode::Force);
  void AddTorque(Vector3 torque, ForceMode mode = ForceMode::Force);

  // Moves the body to a world pose in the next physics step. A kinematic body gets the velocity
  // that covers the move in that step (friction carries what rests on it); a dynamic body is put
  // there at the start of the step, keeping its velocity. The last request before the step wins.
  void MovePosition(Vector3 position);
  void MoveRotation(Quaternion rotation);

  bool IsSleeping() const;
  void WakeUp();
  void Sleep();

  bool CanBeDisabled() const override { return false; }
  void OnEnable() override;
  void OnDisable() override;

  static void Register(TypeRegistry& types);

 private:
  friend class PhysicsWorld;
  friend struct detail::BodyState;
  detail::BodyState* ReadyState() const;  // flushes pending world changes; nullptr when not in the world

  PhysicsWorld* world_ = nullptr;
  std::unique_ptr<detail::BodyState> state_;
};

}  // namespace engine
