/*
 * Measures the camera's offset from the human once in Start, then places the camera from it in
 * every Update; without a human the camera stays put.
 */
#include "game/characters/PlayerCamera.h"

#include <algorithm>

#include "engine/data/TypeRegistry.h"
#include "game/characters/Human.h"

void PlayerCamera::Start() {
  if (Human* h = human.get()) offset = transform().position() - h->transform().position();
}

void PlayerCamera::Update() {
  Human* h = human.get();
  if (!h) return;
  engine::Vector3 at = h->transform().position() + offset;
  if (limited) {
    // std::clamp needs its lower bound first, so a pair authored as 5, -5 is sorted; height is
    // never limited.
    at.x = std::clamp(at.x, std::min(limits.x, limits.y), std::max(limits.x, limits.y));
    at.z = std::clamp(at.z, std::min(limits.z, limits.w), std::max(limits.z, limits.w));
  }
  transform().SetPosition(at);
}

void PlayerCamera::Register(engine::TypeRegistry& types) {
  types.Type<PlayerCamera>("PlayerCamera")
      .Field("human", &PlayerCamera::human)
      .Field("limited", &PlayerCamera::limited)
      .Field("limits", &PlayerCamera::limits)
      .Field("offset", &PlayerCamera::offset, engine::attr::ReadOnly());
}
