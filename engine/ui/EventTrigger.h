#pragma once
// EventTrigger: scene-authored bindings from pointer events of its object to operations. Each entry
// maps one pointer event type to an event; every entry of the type that happened is invoked, in
// list order. Destroying the component removes all of its bindings at once (the game's tap-to-play
// binding is removed that way).
//
// In a file:
//   {"type": "EventTrigger", "fields": {"triggers": [
//     {"eventID": "PointerDown", "callback": [
//       {"target": {"path": "Managers", "component": "GameManager"}, "operation": "StartGame"}]}]}}

#include <cstdint>
#include <vector>

#include "engine/core/Event.h"
#include "engine/scene/Component.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/PointerHandlers.h"

namespace engine {

class TypeRegistry;

enum class EventTriggerType : uint8_t { PointerEnter, PointerExit, PointerDown, PointerUp, PointerClick, Drag };

class EventTrigger : public Component,
                     public IPointerEnterHandler,
                     public IPointerExitHandler,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler,
                     public IDragHandler {
 public:
  struct Entry {
    EventTriggerType eventID = EventTriggerType::PointerClick;
    Event<PointerEventData&> callback;
  };

  std::vector<Entry> triggers;

  // Appends an entry for `type` and answers its event, to add listeners to.
  Event<PointerEventData&>& AddEntry(EventTriggerType type);

  // Invokes the callback of every entry for `type`, in list order. A callback may add entries or
  // destroy the trigger, even at once.
  void Dispatch(EventTriggerType type, PointerEventData& eventData);

  static void Register(TypeRegistry& types);

  void OnPointerEnter(PointerEventData& eventData) override { Dispatch(EventTriggerType::PointerEnter, eventData); }
  void OnPointerExit(PointerEventData& eventData) override { Dispatch(EventTriggerType::PointerExit, eventData); }
  void OnPointerDown(PointerEventData& eventData) override { Dispatch(EventTriggerType::PointerDown, eventData); }
  void OnPointerUp(PointerEventData& eventData) override { Dispatch(EventTriggerType::PointerUp, eventData); }
  void OnPointerClick(PointerEventData& eventData) override { Dispatch(EventTriggerType::PointerClick, eventData); }
  void OnDrag(PointerEventData& eventData) override { Dispatch(EventTriggerType::Drag, eventData); }
};

}  // namespace engine
