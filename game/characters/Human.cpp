/*
 * Moves bags from the floor into the carrier's stack and from there to waiting passengers. A
 * collision adds a bag to `elements`; entering a collector pad starts a routine that hands out
 * matching bags through ElementPlacement, which also restarts the routine closing the gaps in the
 * stack. An index in `elements` is a bag's slot and sets its height, so the order of the list
 * matters. Rosters are updated before listeners and the win and dead-end checks run, so those see
 * the finished state.
 */
#include "game/characters/Human.h"

#include <algorithm>
#include <string>

#include "engine/audio/Audio.h"
#include "engine/data/TypeRegistry.h"
#include "engine/haptics/Haptics.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/RigidBody.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/FloatingJoystick.h"
#include "game/flow/GameManager.h"
#include "game/flow/Roster.h"
#include "game/hall/Colors.h"
#include "game/hall/Element.h"
#include "game/hall/Passenger.h"
#include "game/hall/Section.h"
#include "game/screens/UIManager.h"
#include "game/flow/AuthoredRanges.h"

using namespace engine;

namespace {
constexpr float kHandOverSeconds = 0.5f;  // the bag's flight into the passenger's hand
constexpr float kReorderSeconds = 0.5f;   // each bag's drop to its slot
constexpr float kReorderStagger = 0.1f;   // between two bags of the reorder
}  // namespace

void Human::PrepareForPlay() {
  // The stack can reach elementLimit + 1 bags, each a child of the carrier while carried.
  const size_t stack = static_cast<size_t>(std::max(elementLimit, 0)) + 1;
  // Children already there are counted in, because the bags are added beside them. A negative
  // limit is taken as 0.
  transform().ReserveChildren(transform().childCount() + stack);
  elements.reserve(stack);
}

void Human::StartGame() {
  StartRoutine("InputRoutine");
  UIManager& screens = UIManager::Instance();
  screens.ShowPanel(PanelType::Gameplay, false);
  screens.ShowPanel(PanelType::Input, false);
}

Routine Human::InputRoutine() {
  for (;;) {
    // Without a joystick the direction keeps its last value. The wait gives one reading per
    // physics step, the pace at which the base class moves the body.
    if (const FloatingJoystick* stick = joystick.get())
      direction = Vector3(stick->Horizontal(), 0.f, stick->Vertical());
    co_await WaitForFixedUpdate{};
  }
}

void Human::OnCollisionEnter(const Collision& collision) {
  if (static_cast<int>(elements.size()) > elementLimit) return;
  SceneObject* other = collision.sceneObject.get();
  if (!other) return;
  Element* bag = other->GetComponent<Element>();
  if (!bag || !hall::IsColourTag(other->tag())) return;

  Haptics::MediumPulse();
  Audio::Play("Pickup");
  // The bag leaves the simulation before it is parented and tweened, so physics does not pull
  // against the tweens and the bag cannot be bumped a second time.
  if (RigidBody* body = bag->rb.get()) body->isKinematic = true;
  if (Collider* collider = bag->col.get()) collider->SetEnabled(false);
  GameManager& hub = GameManager::Instance();
  RemoveFromRoster(hub.activeElements, bag);

  Transform& bagTransform = bag->transform();
  bagTransform.SetParent(&transform(), true);
  // Read before the bag is added, so it is the new bag's own index. With three bags carried the
  // slot is 3, and by default the hop peaks at 3 + 3 = 6 and settles at 1 + 3 = 4.
  const float slot = static_cast<float>(elements.size());
  Tweens::LocalRotate(bagTransform, Vector3::zero(), collectTime);
  Tweens::LocalMoveX(bagTransform, 0.f, collectTime);
  Tweens::LocalMoveZ(bagTransform, elementHoldPositionZ, collectTime);
  const float holdY = elementHoldPositionY + slot;
  const float duration = collectTime;
  Transform* hopping = &bagTransform;
  Tweens::LocalMoveY(bagTransform, elementJumpValue + slot, collectTime, Ease::OutSine)
      .OnComplete(bagTransform, [hopping, holdY, duration] {
        Tweens::LocalMoveY(*hopping, holdY, duration, Ease::InSine);
      });
  elements.push_back(bag);
  onPickup.Invoke(*bag);
  hub.CheckLevelDeadEnd();
}

void Human::OnTriggerEnter(Collider& other) {
  if (!hall::IsCollectorTag(other.sceneObject().tag())) return;
  // Stopped before the lookup, so a pad entered while another is being served replaces it, and two
  // throw routines never run side by side.
  StopRoutine("ElementThrowRoutine");
  if (Section* section = Section::OfCollectorPad(other))
    StartRoutine("ElementThrowRoutine", ElementThrowRoutine(section));
}

void Human::OnTriggerExit(Collider& other) {
  if (hall::IsCollectorTag(other.sceneObject().tag())) StopRoutine("ElementThrowRoutine");
}

// The section is held as a Ref and tested again in each pass, since it may be gone after a wait. A
// pass without a matching bag just waits and tries again; an empty stack or an empty queue ends
// the routine.
Routine Human::ElementThrowRoutine(Ref<Section> ground) {
  if (!ground) co_return;
  const std::string colour(hall::ColourOfCollector(ground->sceneObject().tag()));
  for (;;) {
    if (elements.empty()) co_return;
    for (int i = static_cast<int>(elements.size()) - 1; i >= 0; --i) {
      if (!ground || ground->passengers.empty()) co_return;
      Element* bag = elements[static_cast<size_t>(i)].get();
      if (bag && bag->sceneObject().CompareTag(colour)) {
        ElementPlacement(*bag, *ground);
        // One bag per pass. ElementPlacement has removed it from `elements`, so the index must not
        // be used further. For red, a stack of red, blue, red, green skips green and gives the bag
        // at index 2.
        break;
      }
    }
    co_await WaitForSeconds{throwTime};
  }
}

void Human::ElementPlacement(Element& element, Section& ground) {
  Ref<Passenger> front = ground.passengers.empty() ? Ref<Passenger>() : ground.passengers.front();
  Passenger* passenger = front.get();
  if (!passenger) return;  // nobody to serve: the bag stays in the stack, and nothing is felt
  Haptics::MediumPulse();
  Audio::Play("HandOver");

  Transform& bagTransform = element.transform();
  if (SceneObject* hand = passenger->handPos.get()) bagTransform.SetParent(&hand->transform(), true);
  // Ends whatever tweens still run on the passenger before its CollectRoutine is started below.
  Tweens::Kill(passenger->transform());
  Tweens::LocalMove(bagTransform, Vector3::zero(), kHandOverSeconds);
  Tweens::LocalRotate(bagTransform, Quaternion::identity(), kHandOverSeconds);

  GameManager& hub = GameManager::Instance();
  RemoveFromRoster(hub.passengers, passenger);
  RemoveFromRoster(ground.passengers, passenger);
  passenger->StartRoutine("CollectRoutine");
  RemoveFromRoster(elements, &element);
  // A reorder still under way is counting through the old indices, so it is dropped and begun
  // again from slot 0.
  StopRoutine("ReorderElements");
  StartRoutine("ReorderElements");
  ground.StopRoutine("PassengerReplaceRoutine");
  ground.StartRoutine("PassengerReplaceRoutine");
  onHandOver.Invoke(element, *passenger);
  // The win is checked only when this section's queue has just emptied, the dead end after every
  // hand-over.
  if (ground.passengers.empty()) hub.CheckLevelWin();
  hub.CheckLevelDeadEnd();
}

Routine Human::ReorderElements() {
  // The size is read again at each step because bags may come or go during the wait. With 21 bags
  // the last one starts after 20 waits, at 2.0 s, and lands at 2.5 s.
  for (size_t a = 0; a < elements.size(); ++a) {
    if (Element* bag = elements[a].get()) {
      Tweens::Kill(bag->transform());
      Tweens::LocalMoveY(bag->transform(), elementHoldPositionY + static_cast<float>(a), kReorderSeconds,
                         Ease::OutBack);
    }
    co_await WaitForSeconds{kReorderStagger};
  }
}

// StartGame and ElementPlacement start the two routines by the names registered here, so a name
// changed here must change there too.
void Human::Register(TypeRegistry& types) {
  types.Type<Human>("Human")
      .Base<Player>()
      .Field("joystick", &Human::joystick)
      .Field("elements", &Human::elements)
      .Field("collectTime", &Human::collectTime, authored::Allowed(authored::kCollectTime))
      .Field("throwTime", &Human::throwTime, authored::Allowed(authored::kThrowTime))
      .Field("elementJumpValue", &Human::elementJumpValue)
      .Field("elementHoldPositionZ", &Human::elementHoldPositionZ)
      .Field("elementHoldPositionY", &Human::elementHoldPositionY)
      .Field("elementLimit", &Human::elementLimit, authored::Allowed(authored::kElementLimit))
      .Operation("StartGame", &Human::StartGame)
      .Routine("InputRoutine", &Human::InputRoutine)
      .Routine("ReorderElements", &Human::ReorderElements);
}
