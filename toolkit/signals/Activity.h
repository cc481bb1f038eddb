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
// Threads: adding and removing start and stop listeners is safe from several threads at once, and
// while another thread starts or stops (each change builds a new list under a lock and puts it in
// place; a start or stop calls the list it took under that lock). Nothing else is synchronised:
// the state, the times and the tryers are plain fields, so one thread at a time starts, stops or
// tries an activity. A failure raised by an approver or listener ends the operation where it is
// and reaches the caller (with a failing start listener the activity is already active and
// LastStartTime is not updated).
//
// Plain Activity is written Activity<> where the type cannot be deduced (as a member, say).

#include <cstddef>
#include <memory>
#include <mutex>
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

// A listener list that several threads may add to and remove from at once, with the rules of
// ListenerList (append; remove the last equal entry; call the list as it was when the call began;
// entries of a destroyed owner are skipped, then dropped). Its entries are an immutable vector:
// each change builds a new one and puts it in place under the lock; Invoke takes the current one
// under the lock (a pointer copy, no allocation) and calls it after letting go, so a listener may
// add or remove listeners. Nothing shared is ever written outside the lock: dropping the entries
// of dead owners builds a new vector too. (A mutex rather than an atomic shared pointer: the
// thread sanitizer can check a mutex, while libstdc++'s std::atomic<std::shared_ptr> is reported
// racy by it.) Invoke runs on the thread that starts and stops the activity.
class SharedListenerList {
 public:
  using Entry = engine::ListenerList<void()>::Entry;
  using Entries = engine::ListenerList<void()>::Entries;

  void Add(const engine::Delegate<void()>& listener) { Append(Entry{listener}); }
  void Add(const engine::Object& owner, const engine::Delegate<void()>& listener) {
    Append(Entry{listener, &owner, owner.liveSlot(), owner.liveGeneration()});
  }
  void Remove(const engine::Delegate<void()>& listener) {
    std::lock_guard lock(mutex_);
    if (!entries_) return;
    for (std::size_t i = entries_->size(); i-- > 0;) {
      if ((*entries_)[i].listener == listener) {
        auto next = std::make_shared<Entries>(*entries_);
        next->erase(next->begin() + static_cast<std::ptrdiff_t>(i));
        Publish(std::move(next));
        return;
      }
    }
  }

  // Calls every live entry of the list as it stands now; answers whether it had one. A listener's
  // failure ends the call and reaches the caller.
  bool Invoke() {
    std::shared_ptr<const Entries> snapshot;
    {
      std::lock_guard lock(mutex_);
      snapshot = entries_;
    }
    if (!snapshot) return false;
    bool any = false, dead = false;
    for (const Entry& entry : *snapshot) (entry.live() ? any : dead) = true;
    if (dead) DropDead();
    for (const Entry& entry : *snapshot)
      if (entry.live()) entry.listener();
    return any;
  }

 private:
  void Append(Entry entry) {
    std::lock_guard lock(mutex_);
    auto next = entries_ ? std::make_shared<Entries>(*entries_) : std::make_shared<Entries>();
    next->push_back(std::move(entry));
    entries_ = std::move(next);
  }
  void DropDead() {
    std::lock_guard lock(mutex_);
    if (!entries_) return;
    auto next = std::make_shared<Entries>();
    for (const Entry& entry : *entries_)
      if (entry.live()) next->push_back(entry);
    if (next->size() != entries_->size()) Publish(std::move(next));
  }
  void Publish(std::shared_ptr<Entries> next) {  // under the lock
    if (next->empty())
      entries_.reset();
    else
      entries_ = std::move(next);
  }

  std::mutex mutex_;
  std::shared_ptr<const Entries> entries_;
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
    if (StartCallbacks.Invoke()) lastStartTime = engine::Time::time();
  }
  void StopStep() {
    isActive = false;
    if (StopCallbacks.Invoke()) lastEndTime = engine::Time::time();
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
