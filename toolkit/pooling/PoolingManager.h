#pragma once
// PoolingManager: the scene's single entry point to object pools, one pool per template.
//
//   auto& pooling = PoolingManager::Instance();
//   if (auto bag = pooling.GetObject(bagTemplate, spawnPoint, Quaternion::identity())) { ... }
//   pooling.ReleaseObject(bag);
//   pooling.QueueObjectRelease(other, 5.f);  // back into its pool once 5 s of game time have passed
//
// Contract:
// - A template's pool id is its instance id in decimal (PoolIdOf), so the same template object
//   always finds the same pool, and two look-alike templates get two pools. GetObject by template
//   makes the pool on first use with 10 pre-made objects, at most 30, auto-shrink set (though
//   nothing here calls Tick) and no timed return. Pools made here keep their objects under the
//   manager's transform and live as long as the manager; `pools` starts with room for 50.
// - GetObject by id never makes a pool. The overloads with a pose set the world position and
//   rotation in one step; those with a parent then move the object under it, keeping that pose
//   (a null parent: the top of the scene). Without a parent the object stays where it is.
// - ReleaseObject: false for nothing (no message); an information line "KeyNotFound: <id>" and
//   false when no pool has the object's id (an unbound handle's id is the empty text); otherwise
//   what the pool's TryPoolObject answers.
// - Timed returns (`objectsToRelease`): keyed by the game time after which the object goes back,
//   sorted, one entry per key. A key already taken is moved later by a random 0.05..0.5 s drawn
//   from the engine's generator, again from the new key for as long as that one is taken too, so
//   every queued object is returned once its time has passed. A delay of kNeverRelease (or a key
//   that overflows to it) queues nothing; a delay that is not a number is refused with an error.
// - Release step, in Update, every frame: when the game time is strictly greater than the first
//   key, that entry leaves the queue and its object is returned; at most one per frame, earliest
//   key first. The entry leaves the queue before the return, so the return's listeners may queue
//   again.
//   An entry is stale when its object has been handed out again since it was queued (hand-out
//   count changed, see PoolableObject.h): it is dropped without touching the object. An object
//   returned by hand and not handed out since is refused quietly by its pool (ObjectPool.h).
//   When the object's id has no pool here, the entry returns it to the pool that queued it if that
//   pool still exists, so pools built directly with a finite delay get their objects back.
// Main thread only.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Ref.h"
#include "engine/scene/SceneObject.h"
#include "toolkit/core/SceneSingleton.h"
#include "toolkit/pooling/ObjectPool.h"

namespace engine {
class TypeRegistry;
}  // namespace engine

namespace EngineExtensions {

class PoolingManager : public SceneSingleton<PoolingManager> {
 public:
  using Handle = ObjectPool::Handle;

  // A timed return: the object, the pool that queued it (empty when queued from outside a pool) and
  // the object's hand-out count when it was queued.
  struct QueuedRelease {
    Handle object;
    std::weak_ptr<ObjectPool> pool;
    uint64_t handOut = 0;
  };

  static constexpr int32_t kDefaultMinSize = 10;
  static constexpr int32_t kDefaultMaxSize = 30;
  static constexpr bool kDefaultAutoShrink = true;
  static constexpr float kDefaultAutoReleaseDelay = kNeverRelease;
  static constexpr size_t kInitialPoolRoom = 50;
  static constexpr float kMinKeyShift = 0.05f;  ///< seconds
  static constexpr float kMaxKeyShift = 0.5f;   ///< seconds

  PoolingManager();
  ~PoolingManager() override;

  // The pool of `templateObject`: the one made before (bounds ignored), or a new one under this
  // manager's transform. A missing template gives an unusable pool (logged by the pool) that is
  // not kept, having no id to be kept under.
  std::shared_ptr<ObjectPool> CreatePool(engine::Ref<engine::SceneObject> templateObject, int32_t minSize,
                                         int32_t maxSize, bool autoShrink, float autoReleaseDelay);

  Handle GetObject(engine::Ref<engine::SceneObject> templateObject, engine::Vector3 position,
                   engine::Quaternion rotation, engine::Transform* parent);
  Handle GetObject(engine::Ref<engine::SceneObject> templateObject, engine::Vector3 position,
                   engine::Quaternion rotation);
  Handle GetObject(const std::string& poolId, engine::Vector3 position, engine::Quaternion rotation,
                   engine::Transform* parent);
  Handle GetObject(const std::string& poolId, engine::Vector3 position, engine::Quaternion rotation);
  Handle GetObject(const std::string& poolId);

  bool ReleaseObject(const Handle& obj);
  void QueueObjectRelease(const Handle& obj, float delay);

  static std::string PoolIdOf(const engine::SceneObject& templateObject);

  // ---- state, read-only ----
  const std::unordered_map<std::string, std::shared_ptr<ObjectPool>>& Pools() const { return pools; }
  const std::map<float, QueuedRelease>& ObjectsToRelease() const { return objectsToRelease; }

  void Update() override;

  // As scene data: a scene holds the manager as a component (it has no serialised fields; its pools
  // are made at run time).
  static void Register(engine::TypeRegistry& types);

 private:
  friend class ObjectPool;
  void QueueObjectRelease(const Handle& obj, float delay, std::weak_ptr<ObjectPool> pool, uint64_t handOut);
  static Handle Place(Handle obj, engine::Vector3 position, engine::Quaternion rotation);

  // The pool of a template or id, or nullptr. A plain pointer, with no count to update: a listener
  // that destroys this manager in the middle of a call into the pool (CallGuard) leaves the pools
  // alive until the outermost call is over, and after that call nothing here touches the manager.
  // The pool of the template asked for last is remembered (pools are never dropped while the
  // manager lives, instance ids never reused): a game asks for the same template again and again,
  // and this spares the id text and its lookup.
  ObjectPool* Lookup(const engine::SceneObject& templateObject);
  ObjectPool* Lookup(const std::string& poolId);

  // Held around every call from here into a pool (hand-out, return); calls nest.
  class CallGuard;

  std::unordered_map<std::string, std::shared_ptr<ObjectPool>> pools;
  std::map<float, QueuedRelease> objectsToRelease;
  int lastTemplateId = 0;
  ObjectPool* lastPool = nullptr;
};

}  // namespace EngineExtensions
