#pragma once
// Tween: a handle to one running or finished tween of the current engine's TweenEngine.
//
// A handle is a slot and a generation, never a pointer: it stays safe to ask after the tween has
// ended and its record serves another tween. Its state is Running until the tween completes or is
// killed; then Completed or Killed. A handle whose record has since been reused for more than 63
// later tweens, an empty handle, or one asked without a tween engine, answers None.
//
// A routine waits for the end with `co_await tween;` and resumes when the tween completes or is
// killed (see TweenEngine.h for the exact frame). Awaiting a tween that is no longer running
// carries on at once. Main thread only.

#include <coroutine>
#include <cstdint>

#include "engine/core/Delegate.h"
#include "engine/scene/Routine.h"

namespace engine {

class Object;
class TweenEngine;
namespace detail {
class TweenStorage;
}

enum class TweenState : uint8_t {
  None,       ///< empty handle, or no longer known
  Running,
  Completed,  ///< reached its end value and ran its completion step
  Killed,     ///< stopped where it was (by Kill, or because its target was destroyed)
};

const char* ToString(TweenState state);

// The completion step of a tween. Captures up to Delegate's inline size do not allocate.
using TweenCallback = Delegate<void()>;

class Tween {
 public:
  Tween() = default;

  TweenState state() const;
  bool running() const { return state() == TweenState::Running; }
  bool completed() const { return state() == TweenState::Completed; }
  bool killed() const { return state() == TweenState::Killed; }

  // Sets (replaces) the step that runs once when the tween completes; not when it is killed.
  // Ignored for a tween that is no longer running.
  Tween& OnComplete(TweenCallback step);
  // The same, for a step that uses `owner` (a component capturing `this`, say): the step is
  // skipped if `owner` has been destroyed by then, while the tween itself runs on.
  Tween& OnComplete(const Object& owner, TweenCallback step);

  // Stops the tween where it is, without completing it. True if it was running.
  bool Kill();

  // The routines waiting for this tween's end; nullptr once it is no longer running.
  WaitList* waitList() const;

  // ---- awaitable ----
  bool await_ready() const { return !running(); }
  void await_suspend(std::coroutine_handle<Routine::promise_type> waiter) const;
  void await_resume() const noexcept {}

  uint32_t slot() const { return slot_; }
  uint32_t generation() const { return generation_; }

  friend bool operator==(const Tween&, const Tween&) = default;

 private:
  friend class TweenEngine;
  friend class detail::TweenStorage;
  Tween(uint32_t slot, uint32_t generation) : slot_(slot), generation_(generation) {}

  uint32_t slot_ = detail::kNoSlot;
  uint32_t generation_ = 0;
};

}  // namespace engine
