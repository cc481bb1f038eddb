#pragma once
// Event<Args...>: a serialisable event. Invoking it calls its runtime listeners (added from code,
// in the order of adding, with the listener-list rules of ListenerList.h).
//
// Scene data adds persistent bindings (target + operation name) that run before the runtime
// listeners.

#include "engine/core/ListenerList.h"

namespace engine {

template <class... Args>
class Event {
 public:
  using Listener = Delegate<void(Args...)>;

  void AddListener(Listener listener) { listeners_.Add(std::move(listener)); }
  void RemoveListener(const Listener& listener) { listeners_.Remove(listener); }
  void RemoveAllListeners() { listeners_.Clear(); }
  size_t listenerCount() const { return listeners_.Count(); }

  void Invoke(Args... args) const { listeners_.Invoke(args...); }

 private:
  ListenerList<void(Args...)> listeners_;
};

}  // namespace engine
