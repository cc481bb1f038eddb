#pragma once
// EventTrigger: scene-authored bindings from pointer events of its object to operations. Each entry
// maps one pointer event type to an event; every entry of the type that happened is invoked, in
// list order. Destroying the component removes all of its bindings at once (the game's tap-to-play
// binding is removed that way).

#include <cstdint>
#include <vector>

#include "engine/core/Event.h"
#include "engine/scene/Component.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/PointerHandlers.h"

namespace engine {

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

  void OnPointerEnter(PointerEventData& eventData) override { Execute(EventTriggerType::PointerEnter, eventData); }
  void OnPointerExit(PointerEventData& eventData) override { Execute(EventTriggerType::PointerExit, eventData); }
  void OnPointerDown(PointerEventData& eventData) override { Execute(EventTriggerType::PointerDown, eventData); }
  void OnPointerUp(PointerEventData& eventData) override { Execute(EventTriggerType::PointerUp, eventData); }
  void OnPointerClick(PointerEventData& eventData) override { Execute(EventTriggerType::PointerClick, eventData); }
  void OnDrag(PointerEventData& eventData) override { Execute(EventTriggerType::Drag, eventData); }

 private:
  void Execute(EventTriggerType type, PointerEventData& eventData);
};

}  // namespace engine
