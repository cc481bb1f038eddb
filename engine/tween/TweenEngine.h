#pragma once
// TweenEngine: the engine subsystem that runs tweens on scaled game time.
//
// What a tween does:
//   - It animates one value of a target from the value the target has when the tween is created
//     to an end value over `duration` seconds of scaled game time, shaped by an ease curve
//     (kDefaultEase, out-quad, unless named). Targets: one local axis of a Transform (the other
//     axes are read back on every update, so x, y and z tweens of one transform compose), the whole
//     local position, the local rotation (to Euler angles or a quaternion, always the shorter way;
//     curves that overshoot overshoot the rotation too), and the alpha of an Image's colour.
//   - Several tweens may drive the same value (the pickup's hop and the hand-over's move, say); the
//     one started last wins.
//
// Timing, for a tween created at game time T (in any phase of a frame) with duration d:
//   | frame time tau       | in that frame's tween pass (frame phase 5)                        |
//   |----------------------|-------------------------------------------------------------------|
//   | tau < T + d          | value = from + (to - from) * ease((tau - T) / d)                   |
//   | first tau >= T + d   | value = to exactly; the completion step runs; then the routines    |
//   |                      | waiting on it resume                                              |
//   A tween created during a tween pass (say by a completion step) first moves in the next pass.
//   Kill: the value stays where it is, no completion step; the waiting routines resume in the
//   next tween pass (the same frame's when the kill comes before it). A tween whose target has been
//   destroyed ends as killed in the next pass without touching the target.
//   Completion steps and resumed routines may start, kill and wait on tweens freely, the tween
//   they belong to included.
//
// A pass takes the tweens in blocks: it works out each moving tween's progress, eases them a curve
// at a time (one tight loop per curve instead of a hard-to-predict branch per tween), then writes
// the values and runs the completions in update order.
// Starting, updating, completing and killing tweens do not allocate once the engine has grown to
// the peak number of tweens; the storage that makes it so lives in TweenEngine.cpp.
// Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Ref.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"

namespace engine {

namespace detail {
class TweenStorage;
}
class Image;
class Transform;

enum class TweenAxis : uint8_t { X, Y, Z };

class TweenEngine final : public Subsystem {
 public:
  explicit TweenEngine(Engine& engine);
  ~TweenEngine() override;
  TweenEngine(const TweenEngine&) = delete;
  TweenEngine& operator=(const TweenEngine&) = delete;

  // The tween engine of `engine`, added to it on first use.
  static TweenEngine& Of(Engine& engine);
  // The current engine's tween engine, added on first use.
  static TweenEngine& Current();
  // The current engine's tween engine, or nullptr when there is none (no engine, or none added).
  static TweenEngine* Find();

  // ---- starting ----
  Tween LocalMoveAxis(Transform& target, TweenAxis axis, float to, float duration, Ease ease = kDefaultEase);
  Tween LocalMove(Transform& target, Vector3 to, float duration, Ease ease = kDefaultEase);
  Tween LocalRotate(Transform& target, Vector3 eulerDegrees, float duration, Ease ease = kDefaultEase);
  Tween LocalRotate(Transform& target, Quaternion to, float duration, Ease ease = kDefaultEase);
  Tween FadeAlpha(Image& target, float to, float duration, Ease ease = kDefaultEase);

  // ---- stopping and asking ----
  // Kills every running tween of `target` without completing it; answers how many.
  int Kill(const Object& target);
  int KillAll();
  int RunningCount(const Object& target) const;
  size_t runningCount() const;
  // The running tweens whose target is alive: the ones the next pass moves. runningCount() also
  // holds, until that pass, the tweens of targets destroyed since the last one (a scene just
  // unloaded, say). Walks the running tweens; for checks, not for every frame.
  size_t liveTargetCount() const;
  // Records allocated so far (the pool's high-water mark).
  size_t capacity() const;

  // ---- handle plumbing (used by Tween) ----
  TweenState StateOf(Tween tween) const;
  void SetOnComplete(Tween tween, TweenCallback step, const Object* owner = nullptr);
  bool Kill(Tween tween);
  WaitList* WaitListOf(Tween tween);

  void TweenPass(float dt) override;
  SubsystemRank rank() const override { return SubsystemRank::Tweens; }

 private:
  Engine& engine_;
  std::unique_ptr<detail::TweenStorage> storage_;
};

}  // namespace engine
