/*
 * Builds a section's queue and bags as it wakes, closes the queue up after a service, and maps
 * between a section and its trigger pad by tag. Awake runs both builders before the section joins
 * the hub, and every object made is also listed in the hub's rosters. A passenger's index in
 * `passengers` decides its place: the step-up routine reads its target from the index alone, so
 * the vector's order is the queue's order.
 */
#include "game/hall/Section.h"

#include "engine/animation/Animator.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/data/Instantiate.h"
#include "engine/data/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/tween/Tweens.h"
#include "game/flow/AuthoredRanges.h"
#include "game/flow/GameManager.h"
#include "game/hall/Colors.h"
#include "game/hall/Element.h"
#include "game/hall/ElementSpawner.h"
#include "game/hall/Passenger.h"

using namespace engine;

namespace {
constexpr float kStepUpDelay = 0.5f;    // after a service, before the queue moves
constexpr float kStepUpSeconds = 0.5f;  // each passenger's step
}  // namespace

// A builder that logs an error and returns early does not stop the section from joining the hub.
void Section::Awake() {
  PassengersInstantiate();
  BagInstantiate();
  GameManager::Instance().sections.push_back(this);
}

// A child with the right tag but no trigger collider does not end the search: the loop goes on to
// the next child. Solid colliders on a tagged child are passed over.
Collider* Section::CollectorPad() const {
  const std::string& tag = sceneObject().tag();
  if (!hall::IsCollectorTag(tag)) return nullptr;
  for (const Transform* child : transform().children()) {
    if (!child->sceneObject().CompareTag(tag)) continue;
    // Walked in place: the tutorial looks every frame, and play takes no heap.
    for (const auto& component : child->sceneObject().components())
      if (auto* collider = dynamic_cast<Collider*>(component.get()); collider && collider->isTrigger)
        return collider;
  }
  return nullptr;
}

// The reverse of CollectorPad, looking exactly one parent up. Both tags must be equal, so a
// trigger tagged for another colour under this section is refused.
Section* Section::OfCollectorPad(const Collider& trigger) {
  if (!trigger.isTrigger || !hall::IsCollectorTag(trigger.sceneObject().tag())) return nullptr;
  const Transform* parent = trigger.transform().parent();
  Section* section = parent ? parent->sceneObject().GetComponent<Section>() : nullptr;
  if (!section || !section->sceneObject().CompareTag(trigger.sceneObject().tag())) return nullptr;
  return section;
}

void Section::PassengersInstantiate() {
  if (passengerCount <= 2) return;  // tested first: the count may be any int, the lowest included
  const int n = passengerCount - 2;
  GameManager& hub = GameManager::Instance();
  Transform* stay = stayPosition.get();
  if (hub.passengerPrefabs.empty() || !stay) {
    // The level check refuses such a level before it is created; this guards a direct call.
    Log::Error("Section " + name() + ": " +
               (stay ? "the hub holds no passenger template" : "no stayPosition") +
               ", so no passenger was made");
    return;
  }
  const int templates = static_cast<int>(hub.passengerPrefabs.size());
  for (int k = 0; k < n; ++k) {
    // The template is drawn anew for each passenger. An empty slot still uses up place k, leaving
    // a gap that the first step-up closes, since that goes by vector index.
    const Passenger* prefab = hub.passengerPrefabs[static_cast<size_t>(Random::Range(0, templates))].get();
    if (!prefab) continue;
    // With passengerCount 5 and lineDistance 2, k runs over 0, 1, 2 and the passengers stand 0, 2
    // and 4 units behind the stay point.
    const Vector3 at = stay->position() - stay->forward() * (static_cast<float>(k) * lineDistance);
    Passenger& passenger = Instantiate(*prefab, at, stay->rotation(), stay);
    passengers.push_back(passenger);
    passenger.color = color;
    hub.passengers.push_back(passenger);
  }
}

void Section::BagInstantiate() {
  // Counts 1 and 2 pass here although they make no passengers, so such a section adds bags without
  // a queue.
  if (passengerCount <= 0) return;
  GameManager& hub = GameManager::Instance();
  const Element* prefab = elementPrefab.get();
  ElementSpawner* spawner = hub.elementSpawner.get();
  if (!prefab || !spawner) {
    Log::Error("Section " + name() + ": " + (prefab ? "the hub has no elementSpawner" : "no elementPrefab") +
               ", so no bag was made");
    return;
  }
  Transform& at = spawner->transform();
  for (int i = 0; i < passengerCount; ++i)
    hub.elements.push_back(&Instantiate(*prefab, at.position(), at.rotation(), &at));
}

Routine Section::PassengerReplaceRoutine() {
  co_await WaitForSeconds{kStepUpDelay};
  for (size_t i = 0; i < passengers.size(); ++i) {
    // A copy, not a reference into the vector: the queue may change during the wait below, which
    // is also why the loop reads size() again on each turn.
    Ref<Passenger> passenger = passengers[i];
    if (!passenger) continue;
    if (Animator* a = passenger->animator.get()) a->CrossFade("Run", 0.1f);
    // A restarted routine may find the passenger still in an earlier step; two tweens would then
    // write the same local z.
    Tweens::Kill(passenger->transform());
    co_await Tweens::LocalMoveZ(passenger->transform(), -static_cast<float>(i) * lineDistance,
                                kStepUpSeconds);
    // The passenger may have been destroyed during the step, so the reference is tested again
    // before use.
    if (!passenger) continue;
    if (Animator* a = passenger->animator.get()) a->CrossFade("Idle", 0.01f);
  }
}

void Section::Register(TypeRegistry& types) {
  types.Type<Section>("Section")
      .Field("passengers", &Section::passengers)
      .Field("passengerCount", &Section::passengerCount, authored::Allowed(authored::kPassengerCount))
      .Field("elementPrefab", &Section::elementPrefab)
      .Field("lineDistance", &Section::lineDistance, authored::Allowed(authored::kLineDistance))
      .Field("stayPosition", &Section::stayPosition)
      .Field("color", &Section::color, authored::AllowedColours())
      .Operation("PassengersInstantiate", &Section::PassengersInstantiate)
      .Operation("BagInstantiate", &Section::BagInstantiate)
      .Routine("PassengerReplaceRoutine", &Section::PassengerReplaceRoutine);
}
