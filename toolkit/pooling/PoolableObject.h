#pragma once
// PoolableObject: the handle an ObjectPool hands out for one pooled scene object.
//
// It carries the id of the pool that made it (bound once, by Init) and two events: OnUseEvent,
// raised by the pool at every hand-out (a reuse at the pool's cap included), and OnReleasedEvent,
// raised at every return. Handles are shared (ObjectPool::Handle); they do not own the scene
// object, which stays the scene's: when it is destroyed the handle stays behind with a dead
// `sceneObject`.
//
// The hand-out count goes up by one at every hand-out. A timed return remembers the count it was
// queued at and returns the object only while the count is unchanged, so an entry that has gone
// stale (the object came back and went out again since) cannot pull the object away from its new
// user. Main thread only.

#include <cstdint>
#include <string>

#include "engine/core/Event.h"
#include "engine/scene/Ref.h"
#include "engine/scene/SceneObject.h"

namespace EngineExtensions {

class PoolableObject {
 public:
  engine::Event<> OnReleasedEvent;  ///< raised each time the object goes back into its pool
  engine::Event<> OnUseEvent;       ///< raised each time the pool hands the object out

 private:
  bool isInitialized = false;
  std::string poolId;  ///< empty until Init

 public:
  engine::Ref<engine::SceneObject> sceneObject;  ///< the pooled object; the scene owns it

  explicit PoolableObject(engine::SceneObject* pooled);
  PoolableObject(const PoolableObject&) = delete;
  PoolableObject& operator=(const PoolableObject&) = delete;

  // Binds the handle to a pool; a second call logs an error and keeps the first id.
  void Init(const std::string& newPoolId);

  void OnUse() const { OnUseEvent.Invoke(); }
  void OnReleased() const { OnReleasedEvent.Invoke(); }

  // The id of the pool that made the object; empty text while the handle is unbound.
  const std::string& PoolId() const { return poolId; }
  bool IsInitialized() const { return isInitialized; }
  // The scene object's transform; throws engine::DeadReferenceError once it is destroyed.
  engine::Transform& transform() const { return sceneObject->transform(); }

  uint64_t HandOutCount() const { return handOutCount; }

 private:
  friend class ObjectPool;
  uint64_t handOutCount = 0;
  // The serial number of the pool that made it (that pool's id is the one bound here), so the pool
  // knows its own objects without comparing ids; 0: made elsewhere.
  uint64_t madeBy = 0;
};

}  // namespace EngineExtensions
