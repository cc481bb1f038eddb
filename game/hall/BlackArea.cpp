#include "game/hall/BlackArea.h"

#include "engine/data/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "game/flow/GameManager.h"
#include "game/hall/Colors.h"
#include "game/hall/Element.h"

using namespace engine;

void BlackArea::OnCollisionEnter(const Collision& collision) {
  SceneObject* other = collision.sceneObject.get();
  if (!other) return;
  Element* bag = other->GetComponent<Element>();
  if (!bag || !hall::IsColourTag(other->tag())) return;
  if (Collider* collider = bag->col.get()) collider->SetEnabled(false);
  // Without its collider the bag drops out of the hall and no trigger will ever report it: it may
  // have been the last one its colour's queue could still get.
  GameManager::Instance().CheckLevelDeadEnd();
}

void BlackArea::Register(TypeRegistry& types) {
  types.Type<BlackArea>("BlackArea");
}
