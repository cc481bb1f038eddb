#pragma once
// ObjectPool: reusable copies of one scene-object template, activated and deactivated instead of
// created and destroyed.
//
//   auto pool = std::make_shared<ObjectPool>("bags", bagTemplate, 5, 20, true, kNeverRelease,
//                                            &holder->transform());
//   ObjectPool::Handle bag = pool->GetObject();  // active, still under the pool's parent
//   ...
//   pool->TryPoolObject(bag);                    // inactive again, back under the parent
//
// Contract:
// - Construction copies the template once (`templateObject`, inactive, under `parent`) and makes
//   `minSize` copies of that copy, inactive, under `parent`. `maxSize` is raised to `minSize` when
//   below it. A missing template (absent or destroyed) logs an error and leaves the pool unusable
//   for good: every GetObject and TryPoolObject is refused with an error.
// - Hand-out order: the last available object first (a stack). With none available and fewer than
//   `maxSize` made, a new one is made. At the cap the first in-use object is handed out again
//   without being returned (no OnReleasedEvent, it stays where it is), and it changes places with
//   the last in-use one: A, B, C in use -> A again, leaving C, B, A.
// - A hand-out stamps `lastObjectGetTime` (game time), activates the object, raises OnUseEvent
//   and, with a finite `autoReleaseDelay`, queues a timed return with the PoolingManager
//   (PoolingManager::Instance(), found or created in the current scene). Placing the object is
//   the caller's business.
// - A return puts the object at the end of `availableObjects`, raises OnReleasedEvent, moves it
//   under `parent` keeping its world pose, and deactivates it.
// - Tick is the slow shrink; the owner calls it every frame (the PoolingManager does not). With
//   `autoShrink`, more than `minSize` available, more than 60 s since the last hand-out and more
//   than 0.5 s since the last shrink, it destroys the last available object.
// - Hold a pool by std::shared_ptr: a timed return keeps a weak reference to the pool that queued
//   it, so the return reaches a pool built directly (not through the manager) as well.
//
// Settled cases (each answered without a change of state unless said):
// - An object of this pool that is not in use (returned twice, for instance by hand and then by
//   its timed return): TryPoolObject answers false, logs nothing and raises nothing; an object is
//   never twice in `availableObjects`.
// - `maxSize` 0, or nothing in use to reuse at the cap: GetObject logs "This pool has no object to
//   hand out or to reuse!!" and answers nothing, with no time stamp and nothing queued.
// - Objects destroyed from outside (or with their destruction under way) are dropped from the lists
//   when the pool comes across them while picking, each lowering `currentSize`, and the pick goes
//   on; a returned destroyed object is dropped the same way (TryPoolObject answers false). When a
//   new object is needed but the template copy is gone, GetObject logs "This pool can not create
//   an object, its template is gone!!" and answers nothing. `currentSize` only grows when an object
//   was made.
// - A negative `minSize` is used as 0, with the error "The minimum size of an object pool can not
//   be negative, 0 is used instead!!".
// - The lists reserve `maxSize` entries up to kMaxReservedObjects, so a pool declared practically
//   unbounded (maxSize 2147483647) does not try to reserve gigabytes up front; beyond that they grow.
// - `template` is a C++ keyword: the field is `templateObject`.
// Main thread only; listeners of both events run inside GetObject and TryPoolObject.

#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/scene/Ref.h"
#include "engine/scene/SceneObject.h"
#include "toolkit/pooling/PoolableObject.h"

namespace EngineExtensions {

// An autoReleaseDelay that never returns objects by itself.
inline constexpr float kNeverRelease = std::numeric_limits<float>::infinity();

class ObjectPool : public std::enable_shared_from_this<ObjectPool> {
 public:
  using Handle = std::shared_ptr<PoolableObject>;

  static constexpr float kShrinkIdleSeconds = 60.f;      ///< no hand-out for longer than this
  static constexpr float kShrinkIntervalSeconds = 0.5f;  ///< at most one shrink step per interval
  static constexpr int32_t kMaxReservedObjects = 4096;

  ObjectPool(std::string id, engine::Ref<engine::SceneObject> templateObject, int32_t minSize,
             int32_t maxSize, bool autoShrink, float autoReleaseDelay, engine::Transform* parent);
  ObjectPool(const ObjectPool&) = delete;
  ObjectPool& operator=(const ObjectPool&) = delete;

  const std::string& Id() const { return id; }
  // Whether this pool made `obj` (it is then bound to this pool's id).
  bool Made(const PoolableObject& obj) const { return obj.madeBy == serial; }

  // An active object, or nothing (logged) when the pool cannot give one.
  Handle GetObject();
  // Takes an object of this pool back; false (logged for misuse) when it cannot.
  bool TryPoolObject(const Handle& obj);
  // The shrink step.
  void Tick();

  // ---- state, read-only ----
  engine::SceneObject* Template() const { return templateObject.get(); }
  engine::Transform* Parent() const { return parent.get(); }
  const std::vector<Handle>& AvailableObjects() const { return availableObjects; }
  // In order of hand-out.
  std::span<const Handle> InUseObjects() const {
    return {inUseObjects.data() + inUseHead, inUseObjects.size() - inUseHead};
  }
  int32_t MinSize() const { return minSize; }
  int32_t MaxSize() const { return maxSize; }
  int32_t CurrentSize() const { return currentSize; }
  bool Initialized() const { return initialized; }
  float LastObjectGetTime() const { return lastObjectGetTime; }
  bool AutoShrink() const { return autoShrink; }
  float NextShrinkTime() const { return nextShrinkTime; }
  float AutoReleaseDelay() const { return autoReleaseDelay; }

 private:
  // A new inactive copy of the template copy under `parent`, bound to this pool.
  Handle CreateNewObject();
  // Picks the object to hand out (lists updated), or nothing after logging why.
  Handle PickObject();
  void AppendInUse(const Handle& obj);
  // Takes the entry out; the first one leaves its slot empty behind the head instead of moving
  // every other entry up (objects mostly come back in the order they went out).
  Handle TakeInUse(std::vector<Handle>::iterator entry);

  engine::Ref<engine::SceneObject> templateObject;  ///< the pool's own inactive copy of its template
  engine::Ref<engine::Transform> parent;            ///< holds the template copy and returned objects
  std::string id;
  uint64_t serial = 0;  ///< unique among the pools of this process, never 0
  std::vector<Handle> availableObjects;  ///< inactive, under `parent`; a stack
  std::vector<Handle> inUseObjects;      ///< in order of hand-out from inUseHead on; empty before it
  size_t inUseHead = 0;
  int32_t minSize = 0;
  int32_t maxSize = 0;
  int32_t currentSize = 0;  ///< objects made and not destroyed
  bool initialized = false;
  float lastObjectGetTime = 0.f;  ///< game time, seconds
  bool autoShrink = false;
  float nextShrinkTime = 0.f;              ///< game time, seconds
  float autoReleaseDelay = kNeverRelease;  ///< seconds; kNeverRelease: no timed return
};

}  // namespace EngineExtensions
