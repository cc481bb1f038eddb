/*
 * Calls an event's scene bindings in order and swaps its binding list for a new one instead of
 * editing the list in place.
 */
#include "engine/data/Bindings.h"

#include "engine/data/TypeRegistry.h"
#include "engine/scene/Fault.h"

namespace engine {

size_t EventBase::bindingCount() const {
  return bindings_ ? bindings_->entries.size() : 0;
}

// The pointer is taken by value, so the list outlives the loop even when an operation replaces the
// event's bindings.
void EventBase::InvokeBindings(std::shared_ptr<const EventBindings> bindings) {
  if (!bindings) return;
  for (const Binding& binding : bindings->entries) {
    Object* target = binding.target.get();
    if (!target) continue;
    CallContained("Scene binding", binding.operation, target,
                  [&] { InvokeOperation(*target, binding.operation, binding.argument); });
  }
}

void AddBinding(EventBase& event, Binding binding) {
  auto next = event.bindings() ? std::make_shared<EventBindings>(*event.bindings())
                               : std::make_shared<EventBindings>();
  next->entries.push_back(std::move(binding));
  event.SetBindings(std::move(next));
}

void ClearBindings(EventBase& event) {
  event.SetBindings(nullptr);
}

}  // namespace engine
