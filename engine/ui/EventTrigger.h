#pragma once
// EventTrigger: a table of pointer event types and the scene bindings each one calls, authored in
// the scene (an event-trigger component). The screen UI's event system calls Dispatch with each
// pointer event that reaches the trigger's object; the trigger itself does nothing else.
//
// In a file:
//   {"type": "EventTrigger", "fields": {"triggers": [
//     {"eventID": "PointerDown", "callback": [
//       {"target": {"path": "Managers", "component": "GameManager"}, "operation": "StartGame"}]}]}}

#include <vector>

#include "engine/core/Event.h"
#include "engine/scene/Component.h"

namespace engine {

class TypeRegistry;

enum class EventTriggerType {
  PointerDown,
  PointerUp,
  PointerClick,
  PointerEnter,
  PointerExit,
  BeginDrag,
  Drag,
  EndDrag
};

class EventTrigger : public Component {
 public:
  struct Entry {
    EventTriggerType eventID = EventTriggerType::PointerClick;
    Event<> callback;
  };

  std::vector<Entry> triggers;

  // Invokes the callback of every entry for `type`, in table order. The entries are taken as they
  // were when the call began, so a callback may change the table or destroy the trigger.
  void Dispatch(EventTriggerType type) const;

  static void Register(TypeRegistry& types);
};

}  // namespace engine
