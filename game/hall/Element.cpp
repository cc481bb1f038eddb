/*
 * Caches a bag's body and collider on waking, and takes the bag out of play when it enters a
 * trigger.
 */
#include "game/hall/Element.h"

#include "engine/data/TypeRegistry.h"
#include "engine/haptics/Haptics.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "game/flow/GameManager.h"
#include "game/flow/Roster.h"
#include "game/flow/AuthoredRanges.h"

using namespace engine;

void Element::Awake() {
  col = GetComponentInChildren<Collider>(true);
  rb = GetComponent<RigidBody>();
}

void Element::OnTriggerEnter(Collider& /*other*/) {
  Haptics::LightPulse();
  GameManager& hub = GameManager::Instance();
  // Removed before the check, so that the check sees the list without this bag. A second trigger
  // finds nothing to remove.
  RemoveFromRoster(hub.activeElements, this);
  hub.CheckLevelFail();
}

void Element::Register(TypeRegistry& types) {
  types.Type<Element>("Element")
      .Field("rb", &Element::rb)
      .Field("col", &Element::col)
      .Field("color", &Element::color, authored::AllowedColours());
}
