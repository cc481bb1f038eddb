#pragma once
// Player: the base of every character that runs around the hall. A derived component writes
// `direction`; from creation on, MoveRoutine steps the body toward it once per physics step.
//
// Per physics step, while direction is non-zero (squared length >= 1e-10):
//   target = (clamp(p.x + n.x*speed, limits.x, limits.y), p.y, clamp(p.z + n.z*speed, limits.z, limits.w))
//   move to p + (target - p) * 0.5        (half the clamped step; not scaled by the step length)
//   turn to nlerp(rotation, LookRotation(n, up), 0.08)   (about 8 % of the remaining angle)
//   animator plays "Run" (immediate; a repeat keeps it playing where it is)
// otherwise the animator plays "Idle" and nothing is moved. n is direction normalised; p the
// body's position. Units: world units per physics step.

#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Routine.h"

namespace engine {
class Animator;
class RigidBody;
class TypeRegistry;
}  // namespace engine

class Player : public engine::Component {
 public:
  engine::Ref<engine::Animator> animator;  ///< taken on creation: own object first, then children
  engine::Ref<engine::RigidBody> rb;       ///< taken on creation from the own object
  float speed = 0.f;                       ///< step length per physics step; the level sets it
  engine::Vector4 limits;                  ///< floor rectangle: least x, greatest x, least z, greatest z
  engine::Vector3 direction;               ///< steering direction in world space; only x, z used

  // Takes animator and rb, then starts "MoveRoutine".
  void Awake() override;

  engine::Routine MoveRoutine();

  // Fields animator, rb, speed, limits, direction; routine MoveRoutine.
  static void Register(engine::TypeRegistry& types);
};
