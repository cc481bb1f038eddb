#pragma once
// Object: the base of every engine object (scene objects, components, assets).
//
// Contract:
// - Every object has an instance id, unique for the life of the process and never reused.
// - Liveness is tracked in a slot table: a Ref<T> holds the slot and its generation, and tests
//   false as soon as the object is gone (its destruction has taken effect). See Ref.h.
// - Objects are owned by their scene (or by the asset store); nothing else owns them.
// Main thread only.

#include <cstdint>
#include <string>

#include "engine/core/Liveness.h"

namespace engine {

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  int GetInstanceID() const { return instanceId_; }

  // The liveness slot (used by Ref).
  uint32_t liveSlot() const { return slot_; }
  uint32_t liveGeneration() const { return generation_; }

  // True while a destruction of this object is queued or running (it is still alive until the end
  // of the frame).
  bool destroyRequested() const { return destroyRequested_ || destroyQueued_; }

 protected:
  friend class Engine;
  friend class SceneObject;
  bool destroyRequested_ = false;  // the destruction is running
  bool destroyQueued_ = false;     // Destroy without delay was called; it runs at the end of the frame

 private:
  int instanceId_;
  uint32_t slot_;
  uint32_t generation_;
};

namespace liveness {
// Number of objects alive now (for leak checks in tests).
size_t AliveCount();
}  // namespace liveness

}  // namespace engine
