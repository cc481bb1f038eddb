/*
 * Hands a level's authored tuning to the hall when the level starts, overwriting the speeds and
 * spawn time those components held. Each target is looked up separately, so a missing one does not
 * stop the others.
 */
#include "game/flow/LevelObject.h"

#include "engine/animation/Animator.h"
#include "engine/data/TypeRegistry.h"
#include "engine/scene/Engine.h"
#include "game/characters/Player.h"
#include "game/hall/ElementSpawner.h"
#include "game/hall/Ground.h"
#include "game/flow/AuthoredRanges.h"

using namespace engine;

void LevelObject::Start() {
  if (auto* spawner = FindObjectOfType<ElementSpawner>()) spawner->spawnTime = spawnTime;
  if (auto* runner = FindObjectOfType<Player>()) runner->speed = playerSpeed;
  if (auto* belt = FindObjectOfType<Ground>()) belt->speed = -beltSpeed;
  if (SceneObject* beltStraight = FindSceneObject("BeltStraight")) {
    // A beltSpeed of 0.05 gives the ground -0.05 and the animator 2.5; both derive from one value,
    // so they change together.
    if (auto* animator = beltStraight->GetComponent<Animator>()) animator->speed = beltSpeed * 50.f;
  }
}

void LevelObject::Register(TypeRegistry& types) {
  types.Type<LevelObject>("LevelObject")
      .Field("spawnTime", &LevelObject::spawnTime, authored::Allowed(authored::kSpawnTime))
      .Field("beltSpeed", &LevelObject::beltSpeed, authored::Allowed(authored::kBeltSpeed))
      .Field("playerSpeed", &LevelObject::playerSpeed, authored::Allowed(authored::kPlayerSpeed));
}
