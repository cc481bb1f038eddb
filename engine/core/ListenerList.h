#pragma once
// ListenerList<R(Args...)>: an ordered list of delegates of one signature.
//
// Rules: Add appends (a delegate added twice runs twice); Remove takes out the last equal entry
// and ignores an absent one; Invoke runs every entry in the order of adding, on the list as it was
// when the call began, so listeners added or removed during a call take effect on the next call.
// An empty list behaves as no list.
//
// Owners: a listener added with an owner object (a component whose member it calls, or whose
// `this` a lambda captures) lives as long as that owner: once the owner is destroyed the entry is
// skipped, and the next Invoke, Count or Empty drops it from the list (with its captures).
//
// Removing a lambda: delegates compare by identity (Delegate.h), so a lambda can only be removed
// through the same delegate value it was added with (or a copy of it); wrapping the same lambda
// again makes a new, unequal delegate and Remove finds nothing. Keep the delegate to remove it
// later, or give the entry an owner and let it end with its owner.
//
// The entries are an immutable snapshot shared by pointer: invoking copies a pointer, not the list,
// and only Add/Remove (and dropping entries of dead owners) allocate. Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Delegate.h"
#include "engine/core/Liveness.h"

namespace engine {

class Object;  // engine/scene/Object.h

template <class Signature>
class ListenerList;

template <class R, class... Args>
class ListenerList<R(Args...)> {
 public:
  using DelegateType = Delegate<R(Args...)>;

  struct Entry {
    DelegateType listener;
    const Object* owner = nullptr;  ///< null: no owner; else valid only while live()
    uint32_t ownerSlot = 0, ownerGeneration = 0;

    // False once the owner (if it has one) is gone: the entry must be skipped.
    bool live() const { return !owner || liveness::IsAlive(ownerSlot, ownerGeneration); }
  };
  using Entries = std::vector<Entry>;

  void Add(DelegateType listener) { Append(Entry{std::move(listener)}); }
  // Adds a listener that ends with `owner` (an engine object: a component, a scene object).
  template <class Owner>
  void Add(const Owner& owner, DelegateType listener) {
    const Object* object = &owner;  // Owner derives from Object
    Append(Entry{std::move(listener), object, owner.liveSlot(), owner.liveGeneration()});
  }

  // Removes the last entry equal to `listener` (whatever its owner); returns whether one was found.
  bool Remove(const DelegateType& listener) {
    if (!entries_) return false;
    for (size_t i = entries_->size(); i-- > 0;) {
      if ((*entries_)[i].listener == listener) {
        auto next = std::make_shared<Entries>(*entries_);
        next->erase(next->begin() + static_cast<std::ptrdiff_t>(i));
        Publish(std::move(next));
        return true;
      }
    }
    return false;
  }

  void Clear() { entries_.reset(); }
  // Nothing was ever added, or everything was removed or cleared (entries of dead owners not yet
  // dropped keep it false): a quick test that reads no entry.
  bool Unlisted() const { return entries_ == nullptr; }
  bool Empty() const { return Count() == 0; }
  // Entries that would run now (entries of dead owners met on the way are dropped).
  size_t Count() const {
    if (!entries_) return 0;
    size_t n = 0;
    for (const Entry& e : *entries_) n += e.live() ? 1 : 0;
    if (n != entries_->size()) DropDead();
    return n;
  }

  // Calls every live entry of the list as it stands now, then drops the entries whose owner is gone.
  void Invoke(Args... args) const {
    std::shared_ptr<const Entries> snapshot = entries_;
    if (!snapshot) return;
    bool dead = false;
    for (const Entry& entry : *snapshot) {
      if (entry.live())
        entry.listener(args...);
      else
        dead = true;
    }
    if (dead) DropDead();
  }
  void operator()(Args... args) const { Invoke(args...); }

  // The current entries (a snapshot that later changes do not affect). Callers walking it skip
  // entries that are not live().
  std::shared_ptr<const Entries> Snapshot() const { return entries_; }

  // Drops the entries whose owner is gone (Invoke and Count do it on their own when they meet one).
  void DropDead() const {
    if (!entries_) return;
    auto next = std::make_shared<Entries>();
    for (const Entry& e : *entries_)
      if (e.live()) next->push_back(e);
    if (next->size() != entries_->size()) Publish(std::move(next));
  }

 private:
  void Append(Entry entry) {
    auto next = entries_ ? std::make_shared<Entries>(*entries_) : std::make_shared<Entries>();
    next->push_back(std::move(entry));
    entries_ = std::move(next);
  }
  void Publish(std::shared_ptr<Entries> next) const {
    if (next->empty())
      entries_.reset();
    else
      entries_ = std::move(next);
  }

  // Mutable so that a const Invoke can drop entries of dead owners; the snapshots already handed
  // out never change.
  mutable std::shared_ptr<const Entries> entries_;
};

}  // namespace engine
