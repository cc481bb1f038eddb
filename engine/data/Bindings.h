#pragma once
// Scene bindings: what a serialisable event (engine/core/Event.h) calls by name.
//
// A binding is data: a target (a scene object or a component), the name of an operation
// registered for the target's type (TypeRegistry.h), and an optional constant argument. An event
// calls its bindings in order before its runtime listeners. A binding whose target is gone is
// skipped. Loading checks every binding against the registry; a binding made in code is checked
// when it is called (InvokeOperation logs what does not fit).
//
// In a file (a field of type Event<...>):
//   "onClick": [
//     {"target": {"path": "Managers", "component": "LevelManager"}, "operation": "NextLevel"},
//     {"target": {"path": "Panels/Win"}, "operation": "SetActive", "argument": false}
//   ]
//
// Event-trigger tables (pointer event type -> bindings) are EventTrigger components
// (engine/ui/EventTrigger.h).

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/data/Value.h"
#include "engine/scene/Ref.h"

namespace engine {

struct Binding {
  Ref<Object> target;
  std::string operation;
  Value argument;  ///< nothing, or the constant argument
};

class EventBindings {
 public:
  std::vector<Binding> entries;
};

// Appends a binding to an event (the event's bindings are shared between copies, so this makes a
// new list).
void AddBinding(EventBase& event, Binding binding);
// Removes every scene binding of an event (the runtime listeners stay).
void ClearBindings(EventBase& event);

}  // namespace engine
