#pragma once
// SceneSingleton<T>: base of scene components that exist once per scene and are found on demand.
//
//   class GameManager : public EngineExtensions::SceneSingleton<GameManager> { ... };
//   GameManager& hub = GameManager::Instance();
//
// Instance: the cached component while it still exists in the current engine's loaded scene;
// otherwise the first T on an active object of that scene; otherwise a new object named "T" with a
// fresh T. The cache is a reference only (the scene owns the component) and goes stale when it is
// destroyed, for example by a scene reload, and while another engine is current (a headless game
// played beside the one in the window must not reach the window's managers). The base adds no behaviour at creation or destruction: no registration, no removal of
// duplicates, no survival across scene loads. Main thread only.

#include "engine/scene/Component.h"
#include "engine/scene/Engine.h"

namespace EngineExtensions {

template <class T>
class SceneSingleton : public engine::Component {
 public:
  static T& Instance() {
    T* cached = instance.get();
    if (cached && &cached->sceneObject().scene() == &engine::Engine::Current().scene()) return *cached;
    T* found = engine::FindObjectOfType<T>();
    if (!found) found = &engine::SceneObject::Create("T").AddComponent<T>();
    instance = found;
    return *found;
  }

 private:
  static inline engine::Ref<T> instance;
};

}  // namespace EngineExtensions
