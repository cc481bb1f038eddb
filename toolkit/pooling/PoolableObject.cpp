/*
 * Wraps a scene object in a handle and ties it to one pool id, with the flag, not the id text,
 * recording the binding.
 */
#include "toolkit/pooling/PoolableObject.h"

#include "engine/core/Log.h"

namespace EngineExtensions {

PoolableObject::PoolableObject(engine::SceneObject* pooled) : sceneObject(pooled) {}

void PoolableObject::Init(const std::string& newPoolId) {
  if (isInitialized) {
    engine::Log::Error("You are attempting to initialize a poolable object, but it's already initialized!!");
    return;
  }
  poolId = newPoolId;
  isInitialized = true;
}

}  // namespace EngineExtensions
