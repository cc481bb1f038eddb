#pragma once
// Routines: resumable behaviour over time, written as C++20 coroutines.
//
//   Routine Blink() {
//     for (;;) { Toggle(); co_await WaitForSeconds{0.5f}; }
//   }
//   StartRoutine("Blink", Blink());      // on a Component
//
// Contract (see also the frame order in Engine.h):
// - A routine is owned by the component that started it. Starting one runs its first step at once,
//   inside the start call.
// - It may wait for: the next frame (NextFrame), seconds of game time (WaitForSeconds; it resumes
//   in the first frame at or after the end), the next physics step (WaitForFixedUpdate), another
//   routine (co_await its RoutineHandle), or any WaitList (tweens expose one).
// - Routines stop when their component's object is deactivated or destroyed, when the component is
//   destroyed, and on StopRoutine/StopAllRoutines. A stopped routine's frame is destroyed (its
//   locals' destructors run); it never resumes, so it can never touch a dead component.
// - Coroutine frames come from a size-class pool, so starting routines in steady play does not
//   reach the general allocator.
// Main thread only.

#include <coroutine>
#include <cstdint>
#include <string>

namespace engine {

class RoutineScheduler;

namespace detail {
void* AllocateRoutineFrame(std::size_t size);
void FreeRoutineFrame(void* frame, std::size_t size) noexcept;
inline constexpr uint32_t kNoSlot = 0xFFFFFFFFu;

// A started routine's state bits (promise_type::state), owned by the scheduler. They live in the
// coroutine frame, which every resume touches anyway, rather than in a slot record of their own.
inline constexpr uint8_t kRoutineRunning = 1;    // its body is on the call stack
inline constexpr uint8_t kRoutineStopAsked = 2;  // stopped while running: it ends when it suspends
inline constexpr uint8_t kRoutineWantsFrame = 4; // suspended by NextFrame; its resumer queues it
inline constexpr uint8_t kRoutineQueued = 8;     // has the entry `queueIndex` in a frame queue...
inline constexpr uint8_t kRoutineQueueB = 16;    // ... in the second of the two
}  // namespace detail

class Routine {
 public:
  struct promise_type {
    RoutineScheduler* scheduler = nullptr;  // set when the routine is started
    uint32_t slot = detail::kNoSlot;        // likewise
    uint32_t queueIndex = 0;                // see detail::kRoutineQueued
    uint8_t state = 0;                      // detail::kRoutine* bits

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept;

    static void* operator new(std::size_t size) { return detail::AllocateRoutineFrame(size); }
    static void operator delete(void* frame, std::size_t size) noexcept { detail::FreeRoutineFrame(frame, size); }
  };

  Routine() = default;
  Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = {}; }
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      if (handle_) handle_.destroy();
      handle_ = other.handle_;
      other.handle_ = {};
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() {
    if (handle_) handle_.destroy();  // never started
  }

  explicit operator bool() const { return static_cast<bool>(handle_); }

 private:
  friend class RoutineScheduler;
  explicit Routine(std::coroutine_handle<promise_type> h) : handle_(h) {}
  std::coroutine_handle<promise_type> Release() {
    auto h = handle_;
    handle_ = {};
    return h;
  }
  std::coroutine_handle<promise_type> handle_;
};

// Identifies one started routine. It can be waited on and stopped; it goes stale when the routine
// ends.
struct RoutineHandle {
  uint32_t slot = detail::kNoSlot;
  uint32_t generation = 0;

  explicit operator bool() const { return slot != detail::kNoSlot; }
  // True while the routine has not finished or been stopped.
  bool running() const;

  bool await_ready() const { return !running(); }
  void await_suspend(std::coroutine_handle<Routine::promise_type> waiter) const;
  void await_resume() const noexcept {}
};

// Waits: resume in the next frame (after Update).
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  // Only marks the wait: whoever resumed the routine queues it once it has suspended, which keeps
  // the routine's own code down to one store.
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) const noexcept {
    h.promise().state |= detail::kRoutineWantsFrame;
  }
  void await_resume() const noexcept {}
};

// Waits `seconds` of scaled game time; resumes in the first frame at or after the end.
struct WaitForSeconds {
  float seconds = 0.f;
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
  void await_resume() const noexcept {}
};

// Waits for the end of the next physics step (after its trigger and collision callbacks).
struct WaitForFixedUpdate {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
  void await_resume() const noexcept {}
};

// The links of a list of waiting routines (internal).
struct WaitChain {
  uint32_t head = detail::kNoSlot;
  uint32_t tail = detail::kNoSlot;
};

// A list of routines waiting for something to happen (a tween to end, say). The owner calls
// ResumeAll() when it happens; a routine that is stopped while waiting leaves the list by itself.
// Destroying a list that still has waiters lets them resume in the next frame instead.
class WaitList {
 public:
  WaitList() = default;
  WaitList(const WaitList&) = delete;
  WaitList& operator=(const WaitList&) = delete;
  ~WaitList();

  // Resumes every waiting routine now, in the order they started waiting.
  void ResumeAll();
  bool empty() const { return chain_.head == detail::kNoSlot; }

  // Awaitable: `co_await list.Wait()` suspends until ResumeAll().
  struct Awaiter {
    WaitList* list;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> h) const;
    void await_resume() const noexcept {}
  };
  Awaiter Wait() { return Awaiter{this}; }

 private:
  friend class RoutineScheduler;
  WaitChain chain_;
};

}  // namespace engine
