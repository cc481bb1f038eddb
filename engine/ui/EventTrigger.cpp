#include "engine/ui/EventTrigger.h"

#include "engine/scene/Ref.h"

namespace engine {

Event<PointerEventData&>& EventTrigger::AddEntry(EventTriggerType type) {
  triggers.push_back({type, {}});
  return triggers.back().callback;
}

void EventTrigger::Execute(EventTriggerType type, PointerEventData& eventData) {
  // By index, on copies: a listener may add entries (growing the list) or destroy this component,
  // even at once, so liveness is checked before each step.
  const Ref<EventTrigger> self(this);
  for (size_t i = 0; self && i < triggers.size(); ++i) {
    if (triggers[i].eventID != type) continue;
    Event<PointerEventData&> callback = triggers[i].callback;
    callback.Invoke(eventData);
  }
}

}  // namespace engine
