#pragma once
// PhysicsWorld: the engine's rigid-body world (Bullet underneath), one per engine, reset with
// every scene.
//
// Contract (the frame order is in Engine.h):
// - Each fixed step of the frame loop advances the simulation by exactly that step (0.02 s of
//   scaled time by default), with gravity (0, -9.81, 0) unless changed.
// - Before the step, poses changed from outside (setting a position, parenting, tweens) and tuning
//   changes of bodies and colliders are pushed into the world. A sleeping body, and the colliders
//   on its own object, take tuning changes when it wakes: at once when one of its operations is
//   called or its transform is moved, otherwise from the step after a collision woke it. After it, dynamic bodies write
//   their poses back, then trigger callbacks, then collision callbacks are delivered.
// - Callbacks are collected during the step and delivered after it, never from inside Bullet, so
//   they may switch colliders off, make bodies kinematic, move or destroy objects. Each goes to
//   every component of the collider's object and of its body's object (once when they are the
//   same), the side of the trigger (or the first collider of the pair) first.
// - Pairs: trigger enter/exit whenever one side is a trigger and either side has a body; collision
//   enter/exit when neither is a trigger and one side is a dynamic body. Enter and exit come once
//   per pair of colliders. A pair that ends because a collider left the world gives no exit.
// - Sleeping bodies cost nothing per step: the step visits only bodies that are awake, kinematic or
//   changed (woken, given a move, moved from outside), and it looks for transforms moved from
//   outside only when some pose changed since the last write-back.
// Main thread only. With SetThreads, Bullet's narrow phase of a big step runs on worker threads
// too; nothing of ours runs there (callbacks are delivered after the step, as always).

#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/math/Vector3.h"
#include "engine/scene/Engine.h"

namespace engine {

class Collider;
class RigidBody;

class PhysicsWorld final : public Subsystem {
 public:
  PhysicsWorld();
  ~PhysicsWorld() override;

  // The world of the current engine.
  static PhysicsWorld& Get();

  Vector3 gravity() const;
  void SetGravity(Vector3 gravity);

  // Threads the narrow phase (the contacts of each overlapping pair) of a big step may use, this
  // one included: 1, the default, keeps the whole step on the calling thread. Only steps with at
  // least about a thousand overlapping pairs hand them out (a hall of several hundred bags; the
  // game's levels keep about ten), so small scenes pay nothing. Every result is the same bit for
  // bit at any count: replays and state hashes do not depend on it. Clamped to 1..64; always 1 in
  // the browser build. The solver and the rest of the step stay on the calling thread.
  void SetThreads(int threads);
  int threads() const;

  void PhysicsStep(float dt) override;
  SubsystemRank rank() const override { return SubsystemRank::Physics; }
  void SceneUnloading(Scene& scene) override;
  // Builds the shapes of the scene's colliders, inactive ones too, and sizes Bullet's and our
  // per-step arrays for its bodies, so that placing them and the first steps allocate nothing.
  void SceneReady(Scene& scene) override;

  // ---- for tests and diagnostics ----
  size_t bodyCount() const;      ///< bodies in the world
  size_t colliderCount() const;  ///< colliders in the world
  size_t pairCount() const;      ///< touching or overlapping pairs being tracked
  uint64_t parallelSteps() const;  ///< steps whose narrow phase was handed out to threads (SetThreads)

  struct Impl;

 private:
  friend class RigidBody;
  friend class Collider;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
