#pragma once
// Ref<T>: a reference to an engine object that knows when the object is gone.
//
// It tests false when empty or when its object has been destroyed (the engine's existence test).
// Dereferencing a dead or empty Ref throws DeadReferenceError: a checked error, never undefined
// behaviour. A Ref does not own its object.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "engine/scene/Object.h"

namespace engine {

class DeadReferenceError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* object) { Assign(object); }
  Ref(T& object) { Assign(&object); }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) {
    if (other) Assign(other.get());
  }

  // Alive?
  explicit operator bool() const { return ptr_ && liveness::IsAlive(slot_, generation_); }
  bool alive() const { return static_cast<bool>(*this); }

  // The object, or nullptr when empty or destroyed.
  T* get() const { return *this ? ptr_ : nullptr; }

  T* operator->() const { return &Checked(); }
  T& operator*() const { return Checked(); }

  void reset() { ptr_ = nullptr; }

  // Identity comparison: two Refs are equal when they were made from the same object (dead ones
  // included); a dead Ref also compares equal to nullptr.
  friend bool operator==(const Ref& a, const Ref& b) {
    bool aLive = static_cast<bool>(a), bLive = static_cast<bool>(b);
    if (!aLive || !bLive) return aLive == bLive && (!aLive || a.ptr_ == b.ptr_);
    return a.ptr_ == b.ptr_;
  }
  friend bool operator==(const Ref& a, std::nullptr_t) { return !a; }
  friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }

 private:
  T& Checked() const {
    if (!*this) throw DeadReferenceError(ptr_ ? "dereferenced a destroyed object" : "dereferenced an empty reference");
    return *ptr_;
  }
  void Assign(T* object) {
    ptr_ = object;
    if (object) {
      const Object* base = object;
      slot_ = base->liveSlot();
      generation_ = base->liveGeneration();
    }
  }

  T* ptr_ = nullptr;
  uint32_t slot_ = 0;
  uint32_t generation_ = 0;
};

// The engine's existence test: false for an empty reference and for a destroyed object.
template <class T>
bool Exists(const Ref<T>& ref) {
  return static_cast<bool>(ref);
}

}  // namespace engine
