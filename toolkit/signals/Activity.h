#pragma once
// Activity: an on/off state that is started and stopped, either forced or tried; a tried start or
// stop asks every approver and needs all of them to agree. Start and stop listeners hear each
// start and stop, and the activity remembers the game time of the last start and end that had
// listeners. Activity<T> is the same with a parameter given at start and kept after the stop.
//
//   from      operation                     condition                          to        listeners
//   inactive  ForceStart                    -                                  active    start
//   inactive  TryStart                      start tryers present, all approve  active    start
//   inactive  TryStart                      no start tryer (warning)           inactive  none
//   active    ForceStart(bypassState)       -                                  active    start, again
//   active    TryStart(bypassState)         start tryers present, all approve  active    start, again
//   active    TryStop                       stop tryers present, all approve   inactive  stop
//   active    ForceStop                     -                                  inactive  stop
//   inactive  TryStop, ForceStop            -                                  inactive  none
// Activity<T> has no bypass rows. Every other refusal answers false without a line.
//
// Threads: adding and removing start and stop listeners is safe from several threads at once
// (each replaces the list by compare-and-swap until it succeeds). Nothing else is synchronised:
// the state, the times and the tryers are plain fields, so one thread at a time starts, stops or
// tries an activity. A failure raised by an approver or listener ends the operation where it is
// and reaches the caller (with a failing start listener the activity is already active and
// LastStartTime is not updated).
//
// Plain Activity is written Activity<> where the type cannot be deduced (as a member, say).

#include <atomic>
#include <memory>
#include <utility>

#include "engine/core/Delegate.h"
#include "engine/core/ListenerList.h"
#include "engine/scene/Object.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "toolkit/signals/TryerDelegate.h"

namespace signals_detail {

inline constexpr const char* kNoStartTryerWarning =
    "[Activity] - You tried to start an activity which has no tryer (if no one checks if the activity "
    "can start, it won't start).";

// A listener list that several threads may add to and remove from at once: every change builds a
// new list and swaps it in by compare-and-swap, retried until no other change came in between.
class SharedListenerList {
 public:
  using List = engine::ListenerList<void()>;

  void Add(const engine::Delegate<void()>& listener) {
    Replace([&](List& list) {
      list.Add(listener);
      return true;
    });
  }
  void Add(const engine::Object& owner, const engine::Delegate<void()>& listener) {
    Replace([&](List& list) {
      list.Add(owner, listener);
      return true;
    });
  }
  void Remove(const engine::Delegate<void()>& listener) {
    Replace([&](List& list) { return list.Remove(listener); });
  }

  // The list as it stands now; later changes do not affect it.
  std::shared_ptr<const List> Snapshot() const { return list_.load(); }

 private:
  template <class Change>
  void Replace(Change change) {
    std::shared_ptr<const List> current = list_.load();
    for (;;) {
      auto next = current ? std::make_shared<List>(*current) : std::make_shared<List>();
      if (!change(*next)) return;  // nothing to change (an absent listener)
      if (list_.compare_exchange_weak(current, std::shared_ptr<const List>(std::move(next)))) return;
    }
  }

  std::atomic<std::shared_ptr<const List>> list_;
};

// Asks the approvers one by one in the order of adding; the first no ends the walk.
template <class... Args>
bool AllApprove(const engine::ListenerList<bool(Args...)>& approvers, const Args&... args) {
  auto entries = approvers.Snapshot();
  if (!entries) return true;
  for (const auto& approver : *entries)
    if (approver.live() && !approver.listener(args...)) return false;
  return true;
}

// The state, times and listeners shared by Activity and Activity<T>.
class ActivityCore {
 public:
  ActivityCore() = default;
  ActivityCore(const ActivityCore&) = delete;
  ActivityCore& operator=(const ActivityCore&) = delete;

  bool IsActive() const { return isActive; }
  // Game time of the last start or stop that had listeners; 0 until then.
  float LastStartTime() const { return lastStartTime; }
  float LastEndTime() const { return lastEndTime; }

  // A listener with an owner ends with it: skipped, then dropped, once the owner is destroyed. A
  // lambda is removed only through the delegate value it was added with.
  void AddStartListener(const engine::Delegate<void()>& listener) { StartCallbacks.Add(listener); }
  void AddStartListener(const engine::Object& owner, const engine::Delegate<void()>& listener) {
    StartCallbacks.Add(owner, listener);
  }
  void RemoveStartListener(const engine::Delegate<void()>& listener) { StartCallbacks.Remove(listener); }
  void AddStopListener(const engine::Delegate<void()>& listener) { StopCallbacks.Add(listener); }
  void AddStopListener(const engine::Object& owner, const engine::Delegate<void()>& listener) {
    StopCallbacks.Add(owner, listener);
  }
  void RemoveStopListener(const engine::Delegate<void()>& listener) { StopCallbacks.Remove(listener); }

 protected:
  ~ActivityCore() = default;

  void StartStep() {
    isActive = true;
    auto callbacks = StartCallbacks.Snapshot();
    if (callbacks && !callbacks->Empty()) {
      callbacks->Invoke();
      lastStartTime = engine::Time::time();
    }
  }
  void StopStep() {
    isActive = false;
    auto callbacks = StopCallbacks.Snapshot();
    if (callbacks && !callbacks->Empty()) {
      callbacks->Invoke();
      lastEndTime = engine::Time::time();
    }
  }

  float lastStartTime = 0.f;
  float lastEndTime = 0.f;
  SharedListenerList StartCallbacks;
  SharedListenerList StopCallbacks;
  bool isActive = false;
};

template <class Approver>
engine::ListenerList<Approver> OneEntryList(engine::Delegate<Approver> tryer) {
  engine::ListenerList<Approver> list;
  if (tryer) list.Add(std::move(tryer));
  return list;
}

}  // namespace signals_detail

template <class... T>
class Activity;

template <>
class Activity<> : public signals_detail::ActivityCore {
 public:
  using TryerList = engine::ListenerList<bool()>;

  // Replaces the approvers as a whole; an empty list (or an empty delegate) leaves none.
  void SetStartTryer(TryerList tryer) { StartTryers = std::move(tryer); }
  void SetStartTryer(TryerDelegate tryer) { StartTryers = signals_detail::OneEntryList(std::move(tryer)); }
  void SetStopTryer(TryerList tryer) { StopTryers = std::move(tryer); }
  void SetStopTryer(TryerDelegate tryer) { StopTryers = signals_detail::OneEntryList(std::move(tryer)); }

  // Starts without asking anyone; an active activity starts again only with `bypassState`.
  void ForceStart(bool bypassState = false) {
    if (isActive && !bypassState) return;
    StartStep();
  }

  bool TryStart(bool bypassState = false) {
    if (isActive && !bypassState) return false;
    if (StartTryers.Empty()) {
      engine::Log::Warning(signals_detail::kNoStartTryerWarning);
      return false;
    }
    if (!CallStartApprovers()) return false;
    StartStep();
    return true;
  }

  // Without stop tryers an active activity cannot be tried to a stop (no line is written).
  bool TryStop() {
    if (!isActive || StopTryers.Empty() || !CallStopApprovers()) return false;
    StopStep();
    return true;
  }

  void ForceStop() {
    if (isActive) StopStep();
  }

 private:
  bool CallStartApprovers() const { return signals_detail::AllApprove(StartTryers); }
  bool CallStopApprovers() const { return signals_detail::AllApprove(StopTryers); }

  TryerList StartTryers;
  TryerList StopTryers;
};

template <class T>
class Activity<T> : public signals_detail::ActivityCore {
 public:
  // An approver of a start or stop; gets the parameter the activity would start with, or, for a
  // stop, the one it runs with.
  using ActivityTryerDelegate = engine::Delegate<bool(T)>;
  using TryerList = engine::ListenerList<bool(T)>;

  // The parameter of the last start; kept after the stop.
  const T& Parameter() const { return parameter; }

  void SetStartTryer(TryerList tryer) { StartTryers = std::move(tryer); }
  void SetStartTryer(ActivityTryerDelegate tryer) {
    StartTryers = signals_detail::OneEntryList(std::move(tryer));
  }
  void SetStopTryer(TryerList tryer) { StopTryers = std::move(tryer); }
  void SetStopTryer(ActivityTryerDelegate tryer) {
    StopTryers = signals_detail::OneEntryList(std::move(tryer));
  }

  void ForceStart(T newParameter) {
    if (isActive) return;
    parameter = std::move(newParameter);
    StartStep();
  }

  // A refused start leaves Parameter as it was.
  bool TryStart(T newParameter) {
    if (isActive) return false;
    if (StartTryers.Empty()) {
      engine::Log::Warning(signals_detail::kNoStartTryerWarning);
      return false;
    }
    if (!CallStartApprovers(newParameter)) return false;
    parameter = std::move(newParameter);
    StartStep();
    return true;
  }

  bool TryStop() {
    if (!isActive || StopTryers.Empty() || !CallStopApprovers(parameter)) return false;
    StopStep();
    return true;
  }

  void ForceStop() {
    if (isActive) StopStep();
  }

 private:
  bool CallStartApprovers(const T& value) const { return signals_detail::AllApprove(StartTryers, value); }
  bool CallStopApprovers(const T& value) const { return signals_detail::AllApprove(StopTryers, value); }

  TryerList StartTryers;
  TryerList StopTryers;
  T parameter{};
};
