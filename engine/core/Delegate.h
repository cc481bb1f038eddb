/*
 * Hides the type of a callable behind a table of plain function pointers. Each constructor that
 * takes a target builds it in the storage buffer and points ops_ at the table for that kind and
 * type; calls, copies, moves and destruction then go through the table. A null ops_ means the
 * delegate is empty and the buffer holds no live object, so ops_ is set only after the target has
 * been built. The table's address also serves as a type tag, which comparison checks before it
 * reads the buffers.
 */
#pragma once
// Delegate<R(Args...)>: a comparable callable.
//
// It holds a free function, an object plus a member function, or any callable (a lambda). Two
// delegates compare equal when they hold the same free function, the same object and member
// function, or are copies of the same callable (each callable gets an identity when it is first
// wrapped, and copies keep it). Callables up to kInlineSize bytes are stored in place, so small
// captures never touch the heap; larger ones are shared between copies.

#include <cstddef>
#include <cstdint>
#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace engine {

namespace detail {
inline uint64_t NextCallableIdentity() {
  static std::atomic<uint64_t> next{1};
  // Only uniqueness matters here, so relaxed order is enough. Counting starts at 1, which leaves 0
  // for delegates that wrap no such callable.
  return next.fetch_add(1, std::memory_order_relaxed);
}
}  // namespace detail

template <class Signature>
class Delegate;

template <class R, class... Args>
class Delegate<R(Args...)> {
 public:
  static constexpr size_t kInlineSize = 48;

  Delegate() = default;
  Delegate(std::nullptr_t) {}

  // A free function.
  Delegate(R (*function)(Args...)) {
    // A null function pointer leaves the delegate empty, equal to a default one.
    if (function) Emplace<FunctionOps>(function);
  }

  // An object and one of its member functions.
  template <class T>
  Delegate(T* object, R (T::*member)(Args...)) {
    // Only the raw pointer is kept, so the object must outlive the last call.
    Emplace<MemberOps<T, R (T::*)(Args...)>>(MemberCall<T, R (T::*)(Args...)>{object, member});
  }
  template <class T>
  Delegate(const T* object, R (T::*member)(Args...) const) {
    Emplace<MemberOps<const T, R (T::*)(Args...) const>>(
        MemberCall<const T, R (T::*)(Args...) const>{object, member});
  }

  // Any other callable; copies of the resulting delegate compare equal to it.
  template <class F, class D = std::decay_t<F>,
            class = std::enable_if_t<!std::is_same_v<D, Delegate> && !std::is_pointer_v<D> &&
                                     std::is_invocable_r_v<R, D&, Args...>>>
  Delegate(F&& callable) {
    identity_ = detail::NextCallableIdentity();
    // A lambda capturing three pointers (24 bytes) is stored in place; one capturing a 64-byte
    // array goes to the heap. A callable whose move may throw goes there too, because the
    // delegate's own move is noexcept.
    if constexpr (sizeof(D) <= kInlineSize && alignof(D) <= alignof(std::max_align_t) &&
                  std::is_nothrow_move_constructible_v<D>) {
      Emplace<CallableOps<D>>(std::forward<F>(callable));
    } else {
      Emplace<SharedOps<D>>(std::make_shared<D>(std::forward<F>(callable)));
    }
  }

  Delegate(const Delegate& other) : identity_(other.identity_) {
    if (other.ops_) {
      other.ops_->copy(storage_, other.storage_);
      ops_ = other.ops_;
    }
  }
  Delegate(Delegate&& other) noexcept : identity_(other.identity_) {
    if (other.ops_) {
      other.ops_->move(storage_, other.storage_);
      ops_ = other.ops_;
      // Moving leaves a moved-from object in the source's buffer; Reset destroys it and makes the
      // source empty.
      other.Reset();
    }
  }
  Delegate& operator=(const Delegate& other) {
    if (this != &other) {
      Reset();
      if (other.ops_) {
        // If this copy throws, ops_ is still null from the Reset above, so the target ends up
        // empty and its destructor touches nothing.
        other.ops_->copy(storage_, other.storage_);
        ops_ = other.ops_;
      }
      identity_ = other.identity_;
    }
    return *this;
  }
  Delegate& operator=(Delegate&& other) noexcept {
    if (this != &other) {
      Reset();
      if (other.ops_) {
        other.ops_->move(storage_, other.storage_);
        ops_ = other.ops_;
        identity_ = other.identity_;
        other.Reset();
      }
    }
    return *this;
  }
  ~Delegate() { Reset(); }

  explicit operator bool() const { return ops_ != nullptr; }

  R operator()(Args... args) const {
    if (!ops_) throw std::bad_function_call();
    // The cast lets a mutable lambda change its captures even when called through a const
    // delegate.
    return ops_->invoke(const_cast<unsigned char*>(storage_), std::forward<Args>(args)...);
  }

  friend bool operator==(const Delegate& a, const Delegate& b) {
    // The same table means the same stored type, so equals can cast both buffers.
    if (a.ops_ != b.ops_) return false;
    if (!a.ops_) return true;
    // Lambdas have no comparison of their own, so two separate wrappings of one lambda differ,
    // while copies of either delegate match it.
    if (a.ops_->byIdentity) return a.identity_ == b.identity_;
    return a.ops_->equals(a.storage_, b.storage_);
  }

  void Reset() {
    if (ops_) {
      ops_->destroy(storage_);
      ops_ = nullptr;
    }
    identity_ = 0;
  }

 private:
  struct Ops {
    R (*invoke)(void*, Args&&...);
    void (*copy)(void* dst, const void* src);
    void (*move)(void* dst, void* src);
    void (*destroy)(void*);
    bool (*equals)(const void*, const void*);
    // When true, equals is null and must not be called.
    bool byIdentity;
  };

  template <class T, class M>
  struct MemberCall {
    T* object;
    M member;
  };

  template <class Stored>
  struct StoredOps {
    // Copy and Move construct into raw storage: dst must hold no live object, and after Move the
    // source still needs its Destroy.
    static void Copy(void* dst, const void* src) { new (dst) Stored(*static_cast<const Stored*>(src)); }
    static void Move(void* dst, void* src) { new (dst) Stored(std::move(*static_cast<Stored*>(src))); }
    static void Destroy(void* p) { static_cast<Stored*>(p)->~Stored(); }
  };

  struct FunctionOps : StoredOps<R (*)(Args...)> {
    using Stored = R (*)(Args...);
    static R Invoke(void* p, Args&&... args) { return (*static_cast<Stored*>(p))(std::forward<Args>(args)...); }
    static bool Equals(const void* a, const void* b) {
      return *static_cast<const Stored*>(a) == *static_cast<const Stored*>(b);
    }
    static constexpr Ops ops{&Invoke, &FunctionOps::Copy, &FunctionOps::Move, &FunctionOps::Destroy, &Equals, false};
  };

  template <class T, class M>
  struct MemberOps : StoredOps<MemberCall<T, M>> {
    using Stored = MemberCall<T, M>;
    static R Invoke(void* p, Args&&... args) {
      Stored& call = *static_cast<Stored*>(p);
      return (call.object->*call.member)(std::forward<Args>(args)...);
    }
    static bool Equals(const void* a, const void* b) {
      const Stored& x = *static_cast<const Stored*>(a);
      const Stored& y = *static_cast<const Stored*>(b);
      return x.object == y.object && x.member == y.member;
    }
    static constexpr Ops ops{&Invoke, &MemberOps::Copy, &MemberOps::Move, &MemberOps::Destroy, &Equals, false};
  };

  template <class D>
  struct CallableOps : StoredOps<D> {
    static R Invoke(void* p, Args&&... args) { return (*static_cast<D*>(p))(std::forward<Args>(args)...); }
    static constexpr Ops ops{&Invoke, &CallableOps::Copy, &CallableOps::Move, &CallableOps::Destroy, nullptr, true};
  };

  // Stores just a shared_ptr, so a callable of any size fits the buffer. Copies of the delegate
  // share one callable, and state changed through one is seen by the others; callables stored in
  // place have separate state in each copy.
  template <class D>
  struct SharedOps : StoredOps<std::shared_ptr<D>> {
    static R Invoke(void* p, Args&&... args) {
      return (**static_cast<std::shared_ptr<D>*>(p))(std::forward<Args>(args)...);
    }
    static constexpr Ops ops{&Invoke, &SharedOps::Copy, &SharedOps::Move, &SharedOps::Destroy, nullptr, true};
  };

  template <class O, class V>
  void Emplace(V&& value) {
    using Stored = std::decay_t<V>;
    static_assert(sizeof(Stored) <= kInlineSize, "stored callable too large");
    // Builds without destroying anything first, so the delegate must be empty; the constructors
    // are its only callers.
    new (storage_) Stored(std::forward<V>(value));
    ops_ = &O::ops;
  }

  // This alignment matches the limit the callable constructor tests before it stores in place.
  alignas(std::max_align_t) unsigned char storage_[kInlineSize];
  const Ops* ops_ = nullptr;
  uint64_t identity_ = 0;
};

}  // namespace engine
