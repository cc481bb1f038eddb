/*
 * Releases the hub's waiting bags one at a time, moving each from `elements` to `activeElements`
 * with a random push and spin. Start shuffles the waiting list, and the routine then takes from
 * its front until it is empty.
 */
#include "game/hall/ElementSpawner.h"

#include "engine/data/TypeRegistry.h"
#include "engine/math/RandomVectors.h"
#include "engine/physics/RigidBody.h"
#include "game/flow/GameManager.h"
#include "game/hall/Element.h"
#include "game/screens/UIManager.h"
#include "toolkit/core/ListExtensions.h"
#include "toolkit/core/TransformExtensions.h"
#include "game/flow/AuthoredRanges.h"

using namespace engine;

void ElementSpawner::Start() {
  EngineExtensions::Shuffle(GameManager::Instance().elements);
}

Routine ElementSpawner::ElementSpawnRoutine() {
  co_await NextFrame{};
  UIManager::Instance().RemainingBags();
  for (;;) {
    GameManager& hub = GameManager::Instance();
    if (hub.elements.empty()) co_return;
    Ref<Element> next = hub.elements.front();
    // An entry whose bag is gone is still erased below and still costs one spawnTime.
    if (Element* bag = next.get()) {
      EngineExtensions::Show(*bag);  // its Awake finds rb and col now
      const Vector3 r1 = Random::InsideUnitSphere();
      const Vector3 r2 = Random::InsideUnitSphere();
      if (RigidBody* body = bag->rb.get()) {
        // r1 is at most 1 long, so half of it cannot cancel the unit forward vector: at least half
        // of the force still points forward.
        body->AddForce((transform().forward() + r1 * 0.5f) * force, ForceMode::Force);
        body->AddTorque(r2 * force, ForceMode::Force);
      }
      hub.activeElements.push_back(next);
    }
    hub.elements.erase(hub.elements.begin());
    UIManager::Instance().RemainingBags();
    // Runs once the bag has changed lists, so the check finds it in one list and not in both.
    hub.CheckLevelDeadEnd();
    // spawnTime is read anew at each wait, so a value set by the level applies from the next one.
    co_await WaitForSeconds{spawnTime};
  }
}

void ElementSpawner::Register(TypeRegistry& types) {
  types.Type<ElementSpawner>("ElementSpawner")
      .Field("spawnTime", &ElementSpawner::spawnTime, authored::Allowed(authored::kSpawnTime))
      .Field("force", &ElementSpawner::force, authored::Allowed(authored::kSpawnForce))
      .Routine("ElementSpawnRoutine", &ElementSpawner::ElementSpawnRoutine);
}
