#pragma once
// ListenerList<R(Args...)>: an ordered list of delegates of one signature.
//
// Rules: Add appends (a delegate added twice runs twice); Remove takes out the last equal entry
// and ignores an absent one; Invoke runs every entry in the order of adding, on the list as it was
// when the call began, so listeners added or removed during a call take effect on the next call.
// An empty list behaves as no list.
//
// The entries are an immutable snapshot shared by pointer: invoking copies a pointer, not the list,
// and only Add/Remove allocate. Main thread only.

#include <memory>
#include <vector>

#include "engine/core/Delegate.h"

namespace engine {

template <class Signature>
class ListenerList;

template <class R, class... Args>
class ListenerList<R(Args...)> {
 public:
  using DelegateType = Delegate<R(Args...)>;
  using Entries = std::vector<DelegateType>;

  void Add(DelegateType listener) {
    auto next = entries_ ? std::make_shared<Entries>(*entries_) : std::make_shared<Entries>();
    next->push_back(std::move(listener));
    entries_ = std::move(next);
  }

  // Removes the last entry equal to `listener`; returns whether one was found.
  bool Remove(const DelegateType& listener) {
    if (!entries_) return false;
    for (size_t i = entries_->size(); i-- > 0;) {
      if ((*entries_)[i] == listener) {
        auto next = std::make_shared<Entries>(*entries_);
        next->erase(next->begin() + static_cast<std::ptrdiff_t>(i));
        if (next->empty())
          entries_.reset();
        else
          entries_ = std::move(next);
        return true;
      }
    }
    return false;
  }

  void Clear() { entries_.reset(); }
  bool Empty() const { return !entries_ || entries_->empty(); }
  size_t Count() const { return entries_ ? entries_->size() : 0; }

  // Calls every entry of the list as it stands now.
  void Invoke(Args... args) const {
    std::shared_ptr<const Entries> snapshot = entries_;
    if (!snapshot) return;
    for (const DelegateType& entry : *snapshot) entry(args...);
  }
  void operator()(Args... args) const { Invoke(args...); }

  // The current entries (a snapshot that later changes do not affect).
  std::shared_ptr<const Entries> Snapshot() const { return entries_; }

 private:
  std::shared_ptr<const Entries> entries_;
};

}  // namespace engine
