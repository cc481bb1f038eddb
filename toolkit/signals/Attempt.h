#pragma once
// Attempt: a one-shot action guarded by a tryer. Try asks the tryer and, if it agrees, calls the
// listeners. Attempt<T> and Attempt<T, TV> pass one or two arguments to the tryer and the
// listeners.
//
// The tryer is a list called as a whole: every entry runs, in the order of adding, and the last
// entry's answer is the tryer's (earlier answers are ignored). No tryer: Try answers false
// without a line. LastExecutionTime is the game time of the last agreed try that had listeners,
// 0 until then. A failure raised by a tryer or listener reaches the caller. Main thread only;
// nothing is synchronised.
//
// Plain Attempt is written Attempt<> where the type cannot be deduced (as a member, say).

#include <utility>

#include "engine/core/Delegate.h"
#include "engine/core/ListenerList.h"
#include "engine/scene/Object.h"
#include "engine/core/Time.h"
#include "toolkit/signals/TryerDelegate.h"

template <class... T>
class Attempt {
  static_assert(sizeof...(T) <= 2, "an attempt passes at most two arguments");

 public:
  // Attempt<>'s tryer is a TryerDelegate; the generic ones take the attempt's arguments.
  using GenericTryerDelegate = engine::Delegate<bool(T...)>;
  using TryerList = engine::ListenerList<bool(T...)>;
  using Listener = engine::Delegate<void(T...)>;

  float LastExecutionTime() const { return lastExecutionTime; }

  // Replaces the tryer as a whole; an empty list (or an empty delegate) leaves none.
  void SetTryer(TryerList newTryer) { tryer = std::move(newTryer); }
  void SetTryer(GenericTryerDelegate newTryer) {
    tryer = TryerList();
    if (newTryer) tryer.Add(std::move(newTryer));
  }
  // A listener with an owner ends with it: skipped, then dropped, once the owner is destroyed. A
  // lambda is removed only through the delegate value it was added with.
  void AddListener(Listener listener) { listeners.Add(std::move(listener)); }
  void AddListener(const engine::Object& owner, Listener listener) { listeners.Add(owner, std::move(listener)); }
  void RemoveListener(const Listener& listener) { listeners.Remove(listener); }

  bool Try(T... args) {
    auto entries = tryer.Snapshot();
    if (!entries || entries->empty()) return false;
    bool answer = false;
    for (const auto& entry : *entries) answer = entry.listener(args...);
    if (!answer) return false;
    if (!listeners.Empty()) {
      listeners.Invoke(args...);
      lastExecutionTime = engine::Time::time();
    }
    return true;
  }

 private:
  TryerList tryer;
  engine::ListenerList<void(T...)> listeners;
  float lastExecutionTime = 0.f;
};
