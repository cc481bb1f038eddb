#include "toolkit/pooling/PoolingManager.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/data/TypeRegistry.h"

namespace EngineExtensions {

PoolingManager::PoolingManager() {
  pools.reserve(kInitialPoolRoom);
}

std::string PoolingManager::PoolIdOf(const engine::SceneObject& templateObject) {
  return std::to_string(templateObject.GetInstanceID());
}

std::shared_ptr<ObjectPool> PoolingManager::CreatePool(engine::Ref<engine::SceneObject> templateObject,
                                                       int32_t minSize, int32_t maxSize, bool autoShrink,
                                                       float autoReleaseDelay) {
  if (!templateObject)
    return std::make_shared<ObjectPool>(std::string(), templateObject, minSize, maxSize, autoShrink,
                                        autoReleaseDelay, &transform());
  std::string id = PoolIdOf(*templateObject);
  if (auto found = pools.find(id); found != pools.end()) return found->second;
  auto pool = std::make_shared<ObjectPool>(id, templateObject, minSize, maxSize, autoShrink, autoReleaseDelay,
                                           &transform());
  pools.emplace(std::move(id), pool);
  return pool;
}

std::shared_ptr<ObjectPool> PoolingManager::Lookup(const engine::SceneObject& templateObject) {
  if (lastPool && templateObject.GetInstanceID() == lastTemplateId) return lastPool->shared_from_this();
  auto found = pools.find(PoolIdOf(templateObject));
  if (found == pools.end()) return nullptr;
  lastTemplateId = templateObject.GetInstanceID();
  lastPool = found->second.get();
  return found->second;
}

std::shared_ptr<ObjectPool> PoolingManager::Lookup(const std::string& poolId) {
  if (lastPool && lastPool->Id() == poolId) return lastPool->shared_from_this();
  auto found = pools.find(poolId);
  return found == pools.end() ? nullptr : found->second;
}

PoolingManager::Handle PoolingManager::Place(Handle obj, engine::Vector3 position,
                                             engine::Quaternion rotation) {
  // A hand-out listener may have destroyed it already.
  if (obj && obj->sceneObject) obj->transform().SetPositionAndRotation(position, rotation);
  return obj;
}

PoolingManager::Handle PoolingManager::GetObject(engine::Ref<engine::SceneObject> templateObject,
                                                 engine::Vector3 position, engine::Quaternion rotation) {
  if (!templateObject) return nullptr;
  std::shared_ptr<ObjectPool> pool = Lookup(*templateObject);  // kept while its listeners run
  if (!pool)
    pool = CreatePool(templateObject, kDefaultMinSize, kDefaultMaxSize, kDefaultAutoShrink,
                      kDefaultAutoReleaseDelay);
  return Place(pool->GetObject(), position, rotation);
}

PoolingManager::Handle PoolingManager::GetObject(engine::Ref<engine::SceneObject> templateObject,
                                                 engine::Vector3 position, engine::Quaternion rotation,
                                                 engine::Transform* parent) {
  Handle obj = GetObject(std::move(templateObject), position, rotation);
  if (obj && obj->sceneObject) obj->transform().SetParent(parent, true);
  return obj;
}

PoolingManager::Handle PoolingManager::GetObject(const std::string& poolId) {
  std::shared_ptr<ObjectPool> pool = Lookup(poolId);  // kept while its listeners run
  return pool ? pool->GetObject() : nullptr;
}

PoolingManager::Handle PoolingManager::GetObject(const std::string& poolId, engine::Vector3 position,
                                                 engine::Quaternion rotation) {
  return Place(GetObject(poolId), position, rotation);
}

PoolingManager::Handle PoolingManager::GetObject(const std::string& poolId, engine::Vector3 position,
                                                 engine::Quaternion rotation, engine::Transform* parent) {
  Handle obj = GetObject(poolId, position, rotation);
  if (obj && obj->sceneObject) obj->transform().SetParent(parent, true);
  return obj;
}

bool PoolingManager::ReleaseObject(const Handle& obj) {
  if (!obj) return false;
  std::shared_ptr<ObjectPool> pool = Lookup(obj->PoolId());
  if (!pool) {
    engine::Log::Info("KeyNotFound: " + obj->PoolId());
    return false;
  }
  return pool->TryPoolObject(obj);
}

void PoolingManager::QueueObjectRelease(const Handle& obj, float delay) {
  QueueObjectRelease(obj, delay, {}, obj ? obj->HandOutCount() : 0);
}

void PoolingManager::QueueObjectRelease(const Handle& obj, float delay, std::weak_ptr<ObjectPool> pool,
                                        uint64_t handOut) {
  if (std::isnan(delay)) {
    engine::Log::Error("The release delay of a pooled object is not a number!!");
    return;
  }
  float key = engine::Time::time() + delay;
  while (objectsToRelease.contains(key)) {
    float shifted = key + engine::Random::Range(kMinKeyShift, kMaxKeyShift);
    // Far into a game the shift may be below the float's resolution: take the next key up.
    if (!(shifted > key)) shifted = std::nextafter(key, kNeverRelease);
    key = shifted;
  }
  if (key == kNeverRelease) return;  // never due
  objectsToRelease.emplace(key, QueuedRelease{obj, std::move(pool), handOut});
}

void PoolingManager::Update() {
  if (objectsToRelease.empty()) return;
  auto first = objectsToRelease.begin();
  if (!(engine::Time::time() > first->first)) return;
  QueuedRelease entry = std::move(first->second);
  objectsToRelease.erase(first);

  const Handle& obj = entry.object;
  if (obj && obj->HandOutCount() != entry.handOut) return;  // handed out again since: stale
  if (obj && !pools.contains(obj->PoolId())) {
    if (std::shared_ptr<ObjectPool> pool = entry.pool.lock()) {
      pool->TryPoolObject(obj);
      return;
    }
  }
  ReleaseObject(obj);
}

void PoolingManager::Register(engine::TypeRegistry& types) { types.Type<PoolingManager>("PoolingManager"); }

}  // namespace EngineExtensions
