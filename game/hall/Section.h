#pragma once
// Section: one collector area of a level, with its queue of passengers and its stock of bags.
//
// On creation (while the level template is instantiated) it builds passengerCount - 2 passengers
// (none at 2 or less) from the hub's templates, lined up behind its stay point lineDistance apart,
// makes passengerCount bags (hidden copies of elementPrefab at the spawner) and registers itself,
// its passengers and its bags in the hub's roster.
//
// Its object carries the collector tag of its colour ("RedCollector" ...), and so does the trigger
// that marks the area, on a direct child. After each service the carrier restarts
// PassengerReplaceRoutine: 0.5 s later the passengers step up one after another, 0.5 s each
// (local z of passenger i to -i * lineDistance, out-quad), so m passengers settle 0.5 + 0.5 m s
// after the last service.

#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Routine.h"

namespace engine {
class Collider;
class Transform;
class TypeRegistry;
}  // namespace engine
class Element;
class Passenger;

class Section : public engine::Component {
 public:
  std::vector<engine::Ref<Passenger>> passengers;  ///< the waiting queue, front first
  int passengerCount = 0;                          ///< bags made; passengers made: this - 2
  engine::Ref<Element> elementPrefab;              ///< the bag template of this colour (inactive)
  float lineDistance = 2.f;                        ///< world units between neighbours in the queue
  engine::Ref<engine::Transform> stayPosition;     ///< the front passenger's place; forward = front
  std::string color;                               ///< the colour key, copied into each passenger

  // PassengersInstantiate, BagInstantiate, then joins the hub's sections.
  void Awake() override;

  void PassengersInstantiate();
  void BagInstantiate();

  // The collector pad: the trigger collider on the first direct child that carries this section's
  // own collector tag and holds one; nullptr when there is none (or the section's tag is no
  // collector tag).
  engine::Collider* CollectorPad() const;
  // The section whose collector pad `trigger` is: a trigger on a direct child of a section's object,
  // tagged with that section's collector tag. nullptr for any other collider.
  static Section* OfCollectorPad(const engine::Collider& trigger);
  engine::Routine PassengerReplaceRoutine();

  // Fields in the order above; operations PassengersInstantiate, BagInstantiate; routine
  // PassengerReplaceRoutine.
  static void Register(engine::TypeRegistry& types);
};
