/*
 * Moves the belt's rigid body by a fixed step along z in an endless routine begun at start.
 */
#include "game/hall/Ground.h"

#include "engine/data/TypeRegistry.h"
#include "engine/physics/RigidBody.h"

using namespace engine;

void Ground::Start() {
  groundRB = GetComponent<RigidBody>();
  StartRoutine("GroundMoveRoutine");
}

Routine Ground::GroundMoveRoutine() {
  for (;;) {
    // speed is read every step, so a later change applies at once: at -0.05, z goes from 10 to
    // 9.95.
    if (RigidBody* body = groundRB.get()) body->MovePosition(body->position() + Vector3(0.f, 0.f, speed));
    co_await WaitForFixedUpdate{};
  }
}

void Ground::Register(TypeRegistry& types) {
  types.Type<Ground>("Ground")
      .Field("groundRB", &Ground::groundRB)
      .Field("speed", &Ground::speed)
      .Routine("GroundMoveRoutine", &Ground::GroundMoveRoutine);
}
