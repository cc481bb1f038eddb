/*
 * Hands pooled scene objects out and takes them back, finding the pool by a template's instance id
 * or by the id text a handle carries. A request by template makes a missing pool, while one by id
 * answers null. Hand-outs and returns run under a call counter kept at file scope, so a manager
 * destroyed by a listener parks its pools until the outermost call ends. Timed returns wait in a
 * map sorted by due time, from which Update takes one at a time.
 */
#include "toolkit/pooling/PoolingManager.h"

#include <cmath>
#include <utility>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/data/TypeRegistry.h"

namespace EngineExtensions {

namespace {

// Calls into pools under way (main thread only), and the pools of managers destroyed meanwhile: a
// listener of a hand-out or return may destroy the manager (its object, or the whole scene), and
// the pool whose call is running must outlive that call. Kept outside the manager, which may be gone
// by the time the call ends.
int g_callDepth = 0;
std::vector<std::shared_ptr<ObjectPool>>& RetiredPools() {
  static std::vector<std::shared_ptr<ObjectPool>> retired;
  return retired;
}

}  // namespace

// Holds no pointer to the manager and touches only file-scope state, so its destructor still works
// when the manager died during the call.
class PoolingManager::CallGuard {
 public:
  CallGuard() { ++g_callDepth; }
  ~CallGuard() {
    // Only the outermost guard frees. A return made from a hand-out listener takes the depth 1, 2,
    // 1, and at that last 1 the outer pool is still running.
    if (--g_callDepth > 0) return;
    std::vector<std::shared_ptr<ObjectPool>>& retired = RetiredPools();
    if (retired.empty()) return;
    // Freed outside the list: a pool's last handles may run code that reaches the manager again.
    std::vector<std::shared_ptr<ObjectPool>> freed = std::move(retired);
    retired.clear();
  }
  CallGuard(const CallGuard&) = delete;
  CallGuard& operator=(const CallGuard&) = delete;
};

PoolingManager::PoolingManager() {
  pools.reserve(kInitialPoolRoom);
}

PoolingManager::~PoolingManager() {
  // At depth 0 no pool call is running, so the map may free its pools as usual. Otherwise they
  // move to the retired list for the outermost guard to free.
  if (g_callDepth == 0) return;
  std::vector<std::shared_ptr<ObjectPool>>& retired = RetiredPools();
  for (auto& [id, pool] : pools) retired.push_back(std::move(pool));
}

std::string PoolingManager::PoolIdOf(const engine::SceneObject& templateObject) {
  return std::to_string(templateObject.GetInstanceID());
}

std::shared_ptr<ObjectPool> PoolingManager::CreatePool(engine::Ref<engine::SceneObject> templateObject,
                                                       int32_t minSize, int32_t maxSize, bool autoShrink,
                                                       float autoReleaseDelay) {
  // Must come before PoolIdOf, which needs a live template to read the instance id from.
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

[[gnu::hot]] ObjectPool* PoolingManager::Lookup(const engine::SceneObject& templateObject) {
  // Testing lastPool first keeps the initial lastTemplateId of 0 from counting as a match before
  // any pool has been found.
  if (lastPool && templateObject.GetInstanceID() == lastTemplateId) return lastPool;
  auto found = pools.find(PoolIdOf(templateObject));
  if (found == pools.end()) return nullptr;
  lastTemplateId = templateObject.GetInstanceID();
  lastPool = found->second.get();
  return lastPool;
}

ObjectPool* PoolingManager::Lookup(const std::string& poolId) {
  // Reads the remembered pool but never replaces it: only an id text is known here, and changing
  // lastPool without lastTemplateId would send the next request for that template to the wrong
  // pool.
  if (lastPool && lastPool->Id() == poolId) return lastPool;
  auto found = pools.find(poolId);
  return found == pools.end() ? nullptr : found->second.get();
}

[[gnu::hot]] PoolingManager::Handle PoolingManager::Place(Handle obj, engine::Vector3 position,
                                             engine::Quaternion rotation) {
  // A hand-out listener may have destroyed it already.
  if (obj && obj->sceneObject) obj->transform().SetPositionAndRotation(position, rotation);
  return obj;
}

[[gnu::hot]] PoolingManager::Handle PoolingManager::GetObject(engine::Ref<engine::SceneObject> templateObject,
                                                 engine::Vector3 position, engine::Quaternion rotation) {
  // Also protects the raw pointer below: CreatePool does not store a pool for a missing template,
  // so that pool would die at the end of the statement.
  if (!templateObject) return nullptr;
  ObjectPool* pool = Lookup(*templateObject);
  // CreatePool does not set the remembered pool. The first request makes the pool, the second
  // finds it through the map, and a third in a row takes the shortcut.
  if (!pool)
    pool = CreatePool(templateObject, kDefaultMinSize, kDefaultMaxSize, kDefaultAutoShrink,
                      kDefaultAutoReleaseDelay)
               .get();
  CallGuard guard;
  // The pose is applied after the pool's hand-out, so use listeners run before the object is
  // moved. Place is static and works even if one of them destroyed the manager.
  return Place(pool->GetObject(), position, rotation);
}

PoolingManager::Handle PoolingManager::GetObject(engine::Ref<engine::SceneObject> templateObject,
                                                 engine::Vector3 position, engine::Quaternion rotation,
                                                 engine::Transform* parent) {
  // The inner call's guard has ended by the next line, so from here on only the handle is used,
  // not the manager or the pool.
  Handle obj = GetObject(std::move(templateObject), position, rotation);
  if (obj && obj->sceneObject) obj->transform().SetParent(parent, true);
  return obj;
}

PoolingManager::Handle PoolingManager::GetObject(const std::string& poolId) {
  ObjectPool* pool = Lookup(poolId);
  if (!pool) return nullptr;
  CallGuard guard;
  return pool->GetObject();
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

[[gnu::hot]] bool PoolingManager::ReleaseObject(const Handle& obj) {
  if (!obj) return false;
  // An object of the pool used last needs no look-up of its id.
  ObjectPool* pool = lastPool && lastPool->Made(*obj) ? lastPool : Lookup(obj->PoolId());
  if (!pool) {
    engine::Log::Info("KeyNotFound: " + obj->PoolId());
    return false;
  }
  CallGuard guard;
  return pool->TryPoolObject(obj);
}

void PoolingManager::QueueObjectRelease(const Handle& obj, float delay) {
  // With no pool given, Update can only return the object through its id. An empty handle is
  // queued with count 0 and refused by ReleaseObject when due.
  QueueObjectRelease(obj, delay, {}, obj ? obj->HandOutCount() : 0);
}

void PoolingManager::QueueObjectRelease(const Handle& obj, float delay, std::weak_ptr<ObjectPool> pool,
                                        uint64_t handOut) {
  // A NaN key compares false with every other key, which breaks the ordering the map relies on.
  if (std::isnan(delay)) {
    engine::Log::Error("The release delay of a pooled object is not a number!!");
    return;
  }
  float key = engine::Time::time() + delay;
  // With time 12 and delay 5 the key is 17; if 17 is taken, a draw of 0.2 tries 17.2, and so on
  // until a free key is found.
  while (objectsToRelease.contains(key)) {
    float shifted = key + engine::Random::Range(kMinKeyShift, kMaxKeyShift);
    // Far into a game the shift may be below the float's resolution: take the next key up.
    if (!(shifted > key)) shifted = std::nextafter(key, kNeverRelease);
    // The key must grow on every pass or the loop might not end: at 16777216 the next float is 2 s
    // away, so even a 0.5 s shift rounds back to the same key.
    key = shifted;
  }
  // Tested after the loop because shifting can also climb to this value.
  if (key == kNeverRelease) return;  // never due
  objectsToRelease.emplace(key, QueuedRelease{obj, std::move(pool), handOut});
}

void PoolingManager::Update() {
  if (objectsToRelease.empty()) return;
  auto first = objectsToRelease.begin();
  if (!(engine::Time::time() > first->first)) return;
  // Moved out before the erase, which destroys the map's copy; the local entry then keeps the
  // handle alive through the return.
  QueuedRelease entry = std::move(first->second);
  objectsToRelease.erase(first);

  const Handle& obj = entry.object;
  // An entry queued at count 3 is dropped if the object came back and went out again, since the
  // count is then 4.
  if (obj && obj->HandOutCount() != entry.handOut) return;  // handed out again since: stale
  if (obj && !pools.contains(obj->PoolId())) {
    // The locked pointer keeps this pool alive during the call, since the retired list covers only
    // pools held by a manager.
    if (std::shared_ptr<ObjectPool> pool = entry.pool.lock()) {
      CallGuard guard;
      pool->TryPoolObject(obj);
      return;
    }
  }
  ReleaseObject(obj);
}

void PoolingManager::Register(engine::TypeRegistry& types) { types.Type<PoolingManager>("PoolingManager"); }

}  // namespace EngineExtensions
