/*
 * Turns pointer events on an object into calls to authored listeners. The handler overrides in the
 * header each pass their own event type to Dispatch, which scans the list that AddEntry or scene
 * data filled.
 */
#include "engine/ui/EventTrigger.h"

#include "engine/data/TypeRegistry.h"
#include "engine/scene/Ref.h"

namespace engine {

Event<PointerEventData&>& EventTrigger::AddEntry(EventTriggerType type) {
  triggers.push_back({type, {}});
  // The reference points into the vector, so a later AddEntry may reallocate and leave it
  // dangling; add listeners before appending another entry.
  return triggers.back().callback;
}

void EventTrigger::Dispatch(EventTriggerType type, PointerEventData& eventData) {
  // By index, on copies: a listener may add entries (growing the list) or destroy this component,
  // even at once, so liveness is checked before each step.
  const Ref<EventTrigger> self(this);
  // The size is read again on every pass, so a matching entry appended by a callback still runs
  // within this dispatch.
  for (size_t i = 0; self && i < triggers.size(); ++i) {
    if (triggers[i].eventID != type) continue;
    Event<PointerEventData&> callback = triggers[i].callback;
    callback.Invoke(eventData);
  }
}

void EventTrigger::Register(TypeRegistry& types) {
  types.Enum<EventTriggerType>("EventTriggerType", {{"PointerEnter", EventTriggerType::PointerEnter},
                                                    {"PointerExit", EventTriggerType::PointerExit},
                                                    {"PointerDown", EventTriggerType::PointerDown},
                                                    {"PointerUp", EventTriggerType::PointerUp},
                                                    {"PointerClick", EventTriggerType::PointerClick},
                                                    {"Drag", EventTriggerType::Drag}});
  types.Type<Entry>("EventTriggerEntry").Field("eventID", &Entry::eventID).Field("callback", &Entry::callback);
  types.Type<EventTrigger>("EventTrigger").Field("triggers", &EventTrigger::triggers);
}

}  // namespace engine
