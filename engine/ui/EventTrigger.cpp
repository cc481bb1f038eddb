#include "engine/ui/EventTrigger.h"

#include "engine/data/TypeRegistry.h"

namespace engine {

void EventTrigger::Dispatch(EventTriggerType type) const {
  std::vector<Event<>> due;
  for (const Entry& entry : triggers)
    if (entry.eventID == type) due.push_back(entry.callback);
  for (const Event<>& callback : due) callback.Invoke();
}

void EventTrigger::Register(TypeRegistry& types) {
  types.Enum<EventTriggerType>("EventTriggerType", {{"PointerDown", EventTriggerType::PointerDown},
                                                    {"PointerUp", EventTriggerType::PointerUp},
                                                    {"PointerClick", EventTriggerType::PointerClick},
                                                    {"PointerEnter", EventTriggerType::PointerEnter},
                                                    {"PointerExit", EventTriggerType::PointerExit},
                                                    {"BeginDrag", EventTriggerType::BeginDrag},
                                                    {"Drag", EventTriggerType::Drag},
                                                    {"EndDrag", EventTriggerType::EndDrag}});
  types.Type<Entry>("EventTriggerEntry")
      .Field("eventID", &Entry::eventID)
      .Field("callback", &Entry::callback);
  types.Type<EventTrigger>("EventTrigger").Field("triggers", &EventTrigger::triggers);
}

}  // namespace engine
