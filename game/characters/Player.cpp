/*
 * Moves and turns a character's body from a direction that other code writes. Awake collects the
 * animator and body and starts MoveRoutine, which then polls direction once per physics step, so a
 * writer needs no call to make a change take effect.
 */
#include "game/characters/Player.h"

#include <cmath>

#include "engine/animation/Animator.h"
#include "engine/data/TypeRegistry.h"
#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/RigidBody.h"

using namespace engine;

namespace {
constexpr float kZeroDirectionSquared = 1e-10f;  // below this a direction counts as none
constexpr float kStepShare = 0.5f;               // share of the clamped step covered per physics step
constexpr float kTurnShare = 0.08f;              // share of the remaining turn per physics step
}  // namespace

void Player::Awake() {
  animator = GetComponentInChildren<Animator>();
  rb = GetComponent<RigidBody>();
  StartRoutine("MoveRoutine");
}

Routine Player::MoveRoutine() {
  for (;;) {
    const float squared = direction.sqrMagnitude();
    if (squared >= kZeroDirectionSquared) {
      if (Animator* a = animator.get()) a->Play("Run");
      if (RigidBody* body = rb.get()) {
        const Vector3 p = body->position();
        // The threshold above keeps this division away from zero. Only the heading survives
        // normalising, so a half-pushed stick moves as fast as a full one.
        const Vector3 n = direction * (1.f / std::sqrt(squared));
        const Vector3 target(Mathf::Clamp(p.x + n.x * speed, limits.x, limits.y), p.y,
                             Mathf::Clamp(p.z + n.z * speed, limits.z, limits.w));
        // With p.x 4, n.x 1, speed 2 and limits.y 5, the target is clamped from 6 to 5 and the
        // body moves to 4.5, so it nears the edge in ever smaller steps.
        body->MovePosition(p + (target - p) * kStepShare);
        const Quaternion facing = Quaternion::LookRotation(n, Vector3::up());
        body->MoveRotation(Quaternion::LerpUnclamped(transform().rotation(), facing, kTurnShare));
      }
    } else if (Animator* a = animator.get()) {
      a->Play("Idle");
    }
    // Both branches reach this wait; without it the loop would never give control back.
    co_await WaitForFixedUpdate{};
  }
}

void Player::Register(TypeRegistry& types) {
  types.Type<Player>("Player")
      .Field("animator", &Player::animator)
      .Field("rb", &Player::rb)
      .Field("speed", &Player::speed)
      .Field("limits", &Player::limits)
      .Field("direction", &Player::direction)
      .Routine("MoveRoutine", &Player::MoveRoutine);
}
