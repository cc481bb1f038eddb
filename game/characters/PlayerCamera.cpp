/*
 * Records the camera's offset from the followed character once at Start and adds it back in every
 * Update; while human is empty, both leave everything unchanged.
 */
#include "game/characters/PlayerCamera.h"

#include "engine/data/TypeRegistry.h"
#include "game/characters/Human.h"

void PlayerCamera::Start() {
  if (Human* h = human.get()) offset = transform().position() - h->transform().position();
}

void PlayerCamera::Update() {
  if (Human* h = human.get()) transform().SetPosition(h->transform().position() + offset);
}

void PlayerCamera::Register(engine::TypeRegistry& types) {
  types.Type<PlayerCamera>("PlayerCamera")
      .Field("human", &PlayerCamera::human)
      .Field("offset", &PlayerCamera::offset, engine::attr::ReadOnly());
}
