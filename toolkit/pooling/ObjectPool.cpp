/*
 * Recycles copies of a scene object by moving their handles between two lists: a stack of idle
 * ones and a queue of those handed out. GetObject lets PickObject choose an idle, new or reused
 * object and record it as in use, then activates it and may queue a timed return. TryPoolObject
 * goes the other way, using TakeInUse to unlink the handle before it rejoins the stack. Between
 * calls currentSize equals the idle entries plus the in-use entries from inUseHead on, so each
 * path that drops or adds an object must adjust it.
 */
#include "toolkit/pooling/ObjectPool.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/Engine.h"
#include "engine/data/Instantiate.h"
#include "toolkit/pooling/PoolingManager.h"

namespace EngineExtensions {

namespace {

// Incremented before use, so the first pool gets 1 and 0 stays free to mark handles that no pool
// made.
uint64_t g_poolSerial = 0;  // main thread only

constexpr const char* kUnusable = "This pool can not be used, it's not initialized properly!";

// Destroyed, or on its way out at the end of this frame: not worth handing out.
bool IsGone(const ObjectPool::Handle& handle) {
  // The handle itself must not be null, so in-use slots before inUseHead must never be passed
  // here.
  engine::SceneObject* object = handle->sceneObject.get();
  return !object || object->destroyRequested();
}

}  // namespace

ObjectPool::ObjectPool(std::string newId, engine::Ref<engine::SceneObject> newTemplate, int32_t newMinSize,
                       int32_t newMaxSize, bool newAutoShrink, float newAutoReleaseDelay,
                       engine::Transform* newParent) {
  if (!newTemplate) {
    engine::Log::Error("You want to create an object pool for an object that is null!!");
    return;
  }
  engine::SceneObject& copy = engine::Instantiate(*newTemplate, newParent);
  copy.SetActive(false);
  templateObject = &copy;

  parent = newParent;
  id = std::move(newId);
  serial = ++g_poolSerial;
  if (newMinSize < 0) {
    engine::Log::Error("The minimum size of an object pool can not be negative, 0 is used instead!!");
    newMinSize = 0;
  }
  minSize = newMinSize;
  maxSize = std::max(newMaxSize, minSize);

  // A maxSize of 20 reserves 20 entries, while 2147483647 reserves 4096.
  const auto reserved = static_cast<size_t>(std::min(maxSize, kMaxReservedObjects));
  availableObjects.reserve(reserved);
  inUseObjects.reserve(reserved);

  // Counted as they are made; an Awake of the template copy may have destroyed it already.
  currentSize = 0;
  for (int32_t i = 0; i < minSize; ++i) {
    Handle obj = CreateNewObject();
    // Stopping early still leaves a usable pool, with currentSize counting just the copies that
    // were made.
    if (!obj) break;
    obj->sceneObject->SetActive(false);
    availableObjects.push_back(std::move(obj));
    ++currentSize;
  }

  autoReleaseDelay = newAutoReleaseDelay;
  autoShrink = newAutoShrink;
  initialized = true;
}

ObjectPool::Handle ObjectPool::CreateNewObject() {
  if (!templateObject || templateObject->destroyRequested()) return nullptr;
  engine::SceneObject& copy = engine::Instantiate(*templateObject, parent.get());
  auto obj = std::make_shared<PoolableObject>(&copy);
  obj->Init(id);
  obj->madeBy = serial;
  return obj;
}

[[gnu::hot]] ObjectPool::Handle ObjectPool::PickObject() {
  for (;;) {
    if (!availableObjects.empty()) {
      Handle obj = std::move(availableObjects.back());
      availableObjects.pop_back();
      if (IsGone(obj)) {
        --currentSize;
        continue;
      }
      AppendInUse(obj);
      return obj;
    }
    // Dropping a destroyed object lowers currentSize, so a pool that was at its cap can make a
    // replacement here.
    if (currentSize < maxSize) {
      Handle obj = CreateNewObject();
      if (!obj) {
        engine::Log::Error("This pool can not create an object, its template is gone!!");
        return nullptr;
      }
      ++currentSize;
      AppendInUse(obj);
      return obj;
    }
    if (inUseHead == inUseObjects.size()) {
      engine::Log::Error("This pool has no object to hand out or to reuse!!");
      return nullptr;
    }
    const auto first = inUseObjects.begin() + static_cast<std::ptrdiff_t>(inUseHead);
    // Copied rather than moved, because the object stays in the in-use list when it is reused.
    Handle obj = *first;
    if (IsGone(obj)) {
      TakeInUse(first);
      --currentSize;
      continue;
    }
    std::swap(*first, inUseObjects.back());
    return obj;
  }
}

[[gnu::hot]] void ObjectPool::AppendInUse(const Handle& obj) {
  // Room is made from the empty slots first, so a list that never grows past its reserve never
  // allocates.
  if (inUseObjects.size() == inUseObjects.capacity() && inUseHead > 0) {
    // With size and capacity 4 and inUseHead 2, this drops the two empty slots and leaves room for
    // two more entries without reallocating.
    inUseObjects.erase(inUseObjects.begin(), inUseObjects.begin() + static_cast<std::ptrdiff_t>(inUseHead));
    inUseHead = 0;
  }
  inUseObjects.push_back(obj);
}

// The entry must lie at or after inUseHead. Taking the first just advances the head, and once the
// head meets the end the list is cleared, which keeps its capacity. Taking a later one erases it,
// so the hand-out order of the rest survives.
[[gnu::hot]] ObjectPool::Handle ObjectPool::TakeInUse(std::vector<Handle>::iterator entry) {
  Handle obj = std::move(*entry);
  if (entry - inUseObjects.begin() == static_cast<std::ptrdiff_t>(inUseHead)) {
    if (++inUseHead == inUseObjects.size()) {
      inUseObjects.clear();
      inUseHead = 0;
    }
  } else {
    inUseObjects.erase(entry);
  }
  return obj;
}

[[gnu::hot]] ObjectPool::Handle ObjectPool::GetObject() {
  if (!initialized) {
    engine::Log::Error(kUnusable);
    return nullptr;
  }
  Handle obj = PickObject();
  if (!obj) return nullptr;

  lastObjectGetTime = engine::Time::time();
  obj->sceneObject->SetActive(true);
  // Taken before the listeners run: a hand-out from inside one of them makes this one stale.
  const uint64_t handOut = ++obj->handOutCount;
  obj->OnUseEvent.Invoke();
  // The hand-out number lets the manager recognise an entry that has gone stale, and the weak
  // pointer does not keep the pool alive.
  if (autoReleaseDelay != kNeverRelease)
    PoolingManager::Instance().QueueObjectRelease(obj, autoReleaseDelay, weak_from_this(), handOut);
  return obj;
}

[[gnu::hot]] bool ObjectPool::TryPoolObject(const Handle& obj) {
  if (!initialized) {
    engine::Log::Error(kUnusable);
    return false;
  }
  if (!obj) {
    engine::Log::Error("The object you want to pool is null!!");
    return false;
  }
  // The serial comparison settles the usual case without comparing strings. A handle that passes
  // by id alone must still be found in the in-use list below.
  if (!Made(*obj) && (!obj->IsInitialized() || obj->PoolId() != id)) {
    engine::Log::Error("You want to put an object back in this pool, but it doesn't belong here!!");
    return false;
  }
  // Handles compare by pointer, and the search starts at the head to skip the emptied slots.
  auto inUse =
      std::find(inUseObjects.begin() + static_cast<std::ptrdiff_t>(inUseHead), inUseObjects.end(), obj);
  if (inUse == inUseObjects.end()) return false;  // back already
  Handle entry = TakeInUse(inUse);                // moved, not copied: no count to bump on the way back
  if (IsGone(obj)) {
    --currentSize;
    return false;
  }
  availableObjects.push_back(std::move(entry));
  obj->OnReleasedEvent.Invoke();
  // A listener may have destroyed it meanwhile.
  if (engine::SceneObject* object = obj->sceneObject.get()) {
    engine::Transform& t = object->transform();
    if (engine::Transform* holder = parent.get(); t.parent() != holder) t.SetParent(holder, true);
    object->SetActive(false);
  }
  return true;
}

void ObjectPool::Tick() {
  if (!autoShrink) return;
  // Only idle objects count: with minSize 5, five available are left alone and a sixth may go,
  // however many are in use.
  if (static_cast<int64_t>(availableObjects.size()) <= minSize) return;
  const float now = engine::Time::time();
  // After a last hand-out at 100 s, shrinking can begin once game time passes 160 s. A step at 161
  // s then holds the next one back until after 161.5 s.
  if (!(now > lastObjectGetTime + kShrinkIdleSeconds)) return;
  if (!(now > nextShrinkTime)) return;

  Handle obj = std::move(availableObjects.back());
  availableObjects.pop_back();
  // An object already destroyed from outside needs no Destroy, but its entry still has to leave
  // the count.
  if (engine::SceneObject* object = obj->sceneObject.get()) engine::Destroy(object);
  --currentSize;
  nextShrinkTime = now + kShrinkIntervalSeconds;
}

}  // namespace EngineExtensions
