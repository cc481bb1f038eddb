#pragma once
// Message: a multicast signal. Code adds listeners, and anyone holding the message sends it to
// all of them, in the order of adding, on the list as it was when the send began (a listener
// added twice runs twice). Message<> carries nothing and remembers the game time of the last send
// that had receivers (0 until then; receivers already read the time of the send calling them).
// Message<T>, Message<T, TV> and Message<T, TV, TK> carry one, two or three values, in that order,
// and keep no time.
//
// Sending to nobody, removing an absent listener: quietly nothing. A failure raised by a receiver
// reaches the sender, and the receivers after it are not called. One thread at a time.
//
// Plain Message is written Message<> where the type cannot be deduced (as a member, say).

#include <utility>

#include "engine/core/Delegate.h"
#include "engine/core/ListenerList.h"
#include "engine/scene/Object.h"
#include "engine/core/Time.h"

template <class... T>
class Message {
  static_assert(sizeof...(T) <= 3, "a message carries at most three values");

 public:
  using Listener = engine::Delegate<void(T...)>;

  // A listener with an owner ends with it: skipped, then dropped, once the owner is destroyed. A
  // lambda is removed only through the delegate value it was added with.
  void AddListener(Listener callback) { callbacks.Add(std::move(callback)); }
  void AddListener(const engine::Object& owner, Listener callback) { callbacks.Add(owner, std::move(callback)); }
  void RemoveListener(const Listener& callback) { callbacks.Remove(callback); }
  void Send(T... values) { callbacks.Invoke(values...); }
  void Clear() { callbacks.Clear(); }

 private:
  engine::ListenerList<void(T...)> callbacks;
};

template <>
class Message<> {
 public:
  using Listener = engine::Delegate<void()>;

  float LastCallTime() const { return callTime; }

  // A listener with an owner ends with it: skipped, then dropped, once the owner is destroyed. A
  // lambda is removed only through the delegate value it was added with.
  void AddListener(Listener callback) { callbacks.Add(std::move(callback)); }
  void AddListener(const engine::Object& owner, Listener callback) { callbacks.Add(owner, std::move(callback)); }
  void RemoveListener(const Listener& callback) { callbacks.Remove(callback); }
  void Send() {
    if (callbacks.Empty()) return;
    callTime = engine::Time::time();
    callbacks.Invoke();
  }
  // Keeps LastCallTime.
  void Clear() { callbacks.Clear(); }

 private:
  engine::ListenerList<void()> callbacks;
  float callTime = 0.f;
};
