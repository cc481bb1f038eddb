/*
 * Switches off the collider of a colour-tagged bag that hits this floor.
 */
#include "game/hall/BlackArea.h"

#include "engine/data/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "game/hall/Colors.h"
#include "game/hall/Element.h"

using namespace engine;

void BlackArea::OnCollisionEnter(const Collision& collision) {
  SceneObject* other = collision.sceneObject.get();
  if (!other) return;
  Element* bag = other->GetComponent<Element>();
  // "Red" passes, "RedCollector" does not.
  if (!bag || !hall::IsColourTag(other->tag())) return;
  // The bag's entry in the hub's activeElements is left as it is here.
  if (Collider* collider = bag->col.get()) collider->SetEnabled(false);
}

void BlackArea::Register(TypeRegistry& types) {
  types.Type<BlackArea>("BlackArea");
}
