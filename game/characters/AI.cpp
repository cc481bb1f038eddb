/*
 * Takes the rigid body again at Start and registers two data fields on top of Player's.
 */
#include "game/characters/AI.h"

#include "engine/data/TypeRegistry.h"
#include "engine/physics/RigidBody.h"
#include "game/hall/Element.h"

void AI::Start() {
  rb = GetComponent<engine::RigidBody>();
}

void AI::Register(engine::TypeRegistry& types) {
  types.Type<AI>("AI").Base<Player>().Field("takenElement", &AI::takenElement).Field("state", &AI::state);
}
