#pragma once
// SceneSingleton<T>: base of scene components that exist once per scene and are reached through
// `Instance()`. `T` is the derived component itself (`class InputPanel : public SceneSingleton<InputPanel>`).
//
// Instance(): the cached component while it exists; otherwise the first T on an active object of
// the scene (cached); otherwise a new scene object named "T" with a new T (cached). The base does
// nothing at creation or destruction: no registration, no removal of duplicates, no survival
// across scene loads. The cache does not own the component. Main thread only.

#include "engine/scene/Engine.h"
#include "engine/scene/Ref.h"
#include "engine/scene/SceneObject.h"

namespace EngineExtensions {

template <class T>
class SceneSingleton : public engine::Component {
 public:
  static T& Instance() {
    if (T* cached = instance.get()) return *cached;
    T* found = engine::FindObjectOfType<T>();
    if (!found) found = &engine::SceneObject::Create("T").template AddComponent<T>();
    instance = found;
    return *found;
  }

 private:
  static inline engine::Ref<T> instance;
};

}  // namespace EngineExtensions
