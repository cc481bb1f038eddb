#pragma once
// Event<Args...>: a serialisable event.
//
// Invoking it calls, in order, its scene bindings (set from data: a target, an operation name and
// an optional constant argument each; see engine/data/Bindings.h), then its runtime listeners
// (added from code, in the order of adding, with the listener-list rules of ListenerList.h). Both
// are taken as they were when the call began, so a binding or listener may change the event, or
// destroy its owner, without disturbing the call in progress. A binding or listener that throws is
// contained at that call (engine/core/Fault.h): logged, and the next one runs.

#include <memory>

#include "engine/core/Fault.h"
#include "engine/core/ListenerList.h"

namespace engine {

class EventBindings;  // engine/data/Bindings.h

// The part of every Event that scene data reads and writes.
class EventBase {
 public:
  // The scene bindings; null when there are none. Shared between copies, never changed in place.
  const std::shared_ptr<const EventBindings>& bindings() const { return bindings_; }
  void SetBindings(std::shared_ptr<const EventBindings> bindings) { bindings_ = std::move(bindings); }
  size_t bindingCount() const;

 protected:
  // Calls the bindings (engine/data/Bindings.cpp).
  static void InvokeBindings(std::shared_ptr<const EventBindings> bindings);

  std::shared_ptr<const EventBindings> bindings_;
};

template <class... Args>
class Event : public EventBase {
 public:
  using Listener = Delegate<void(Args...)>;

  void AddListener(Listener listener) { listeners_.Add(std::move(listener)); }
  // A listener that ends with `owner` (an engine object): skipped, then dropped, once the owner is
  // destroyed.
  template <class Owner>
  void AddListener(const Owner& owner, Listener listener) {
    listeners_.Add(owner, std::move(listener));
  }
  // A lambda is removed only through the delegate value it was added with (see ListenerList.h).
  void RemoveListener(const Listener& listener) { listeners_.Remove(listener); }
  void RemoveAllListeners() { listeners_.Clear(); }
  size_t listenerCount() const { return listeners_.Count(); }

  // Without listeners or bindings (most events, most of the time) nothing is copied or called.
  void Invoke(Args... args) const {
    if (listeners_.Unlisted() && !bindings_) return;
    InvokeAll(args...);
  }

 private:
  void InvokeAll(const Args&... args) const {
    auto listeners = listeners_.Snapshot();
    if (bindings_) InvokeBindings(bindings_);  // by value: the call keeps its own copy
    if (!listeners) return;
    bool dead = false;
    for (const auto& entry : *listeners) {
      if (!entry.live()) {
        dead = true;
        continue;
      }
      try {
        entry.listener(args...);
      } catch (...) {
        LogCaughtFault("Event listener", {}, entry.live() ? entry.owner : nullptr);
      }
    }
    if (dead) listeners_.DropDead();
  }

  ListenerList<void(Args...)> listeners_;
};

}  // namespace engine
