#pragma once
// Value<T>: an observed value. It keeps its current and its previous value, can pass each new
// value through a filter, and tells change listeners the new current value:
//   Set                only when the value changed,
//   SetAndForceUpdate  always,
//   SetAndDontUpdate   never.
// Every setter first moves the current value into the previous one (also when the new value is
// the same), then stores the new value, then, with a filter, replaces it by
// filter(previousValue, newValue).
//
// "Changed" is T's own equality (operator==) between the previous and the current value. For a
// type that can hold nothing (std::optional, pointers, smart pointers, anything comparable with
// nullptr such as engine::Ref), two nothings are equal and nothing against something is a change;
// Is(v) is false while the value holds nothing.
//
// A failure raised by the filter or a listener reaches the caller (with a failing filter the
// previous value and the unfiltered new value are already stored). One thread at a time.

#include <optional>
#include <type_traits>
#include <utility>

#include "engine/core/Delegate.h"
#include "engine/core/ListenerList.h"
#include "engine/scene/Object.h"

namespace signals_detail {

template <class T>
struct IsOptional : std::false_type {};
template <class U>
struct IsOptional<std::optional<U>> : std::true_type {};

template <class T>
bool HoldsNothing(const T& value) {
  if constexpr (IsOptional<T>::value)
    return !value.has_value();
  else if constexpr (requires { value == nullptr; })
    return value == nullptr;
  else
    return false;
}

}  // namespace signals_detail

template <class T>
class Value {
 public:
  // Gets the value before the change and the value given to the setter; answers the value kept.
  using Filter = engine::Delegate<T(T previousValue, T newValue)>;
  using Listener = engine::Delegate<void(T)>;

  // Both values zero (nothing).
  Value() = default;
  // Both values `initialValue`.
  explicit Value(T initialValue) : currentValue(initialValue), previousValue(std::move(initialValue)) {}

  const T& CurrentValue() const { return currentValue; }
  const T& Get() const { return currentValue; }
  const T& PreviousValue() const { return previousValue; }
  const T& GetPreviousValue() const { return previousValue; }

  // A listener with an owner ends with it: skipped, then dropped, once the owner is destroyed. A
  // lambda is removed only through the delegate value it was added with.
  void AddChangeListener(Listener callback) { set.Add(std::move(callback)); }
  void AddChangeListener(const engine::Object& owner, Listener callback) { set.Add(owner, std::move(callback)); }
  void RemoveChangeListener(const Listener& callback) { set.Remove(callback); }
  // Replaces the filter; an empty one leaves none.
  void SetFilter(Filter newFilter) { filter = std::move(newFilter); }

  void Set(T value) {
    Update(std::move(value));
    if (!set.Empty() && Changed()) set.Invoke(currentValue);
  }
  void SetAndForceUpdate(T value) {
    Update(std::move(value));
    if (!set.Empty()) set.Invoke(currentValue);
  }
  void SetAndDontUpdate(T value) { Update(std::move(value)); }

  bool Is(const T& value) const {
    if (signals_detail::HoldsNothing(currentValue)) return false;
    return currentValue == value;
  }

 private:
  void Update(T value) {
    previousValue = std::move(currentValue);
    currentValue = value;
    if (filter) currentValue = filter(previousValue, std::move(value));
  }

  bool Changed() const {
    if (signals_detail::HoldsNothing(previousValue)) return !signals_detail::HoldsNothing(currentValue);
    return !(previousValue == currentValue);
  }

  engine::ListenerList<void(T)> set;
  Filter filter;
  T currentValue{};
  T previousValue{};
};
