#pragma once
// AddIfNotExists<T>(target): the T component of the target's scene object, added first when there
// is none. The target is a component (acts on its scene object) or a scene object.

#include "engine/scene/Component.h"

namespace EngineExtensions {

template <class T>
T& AddIfNotExists(engine::SceneObject& target) {
  if (T* existing = target.GetComponent<T>()) return *existing;
  return target.AddComponent<T>();
}

template <class T>
T& AddIfNotExists(const engine::Component& target) {
  return AddIfNotExists<T>(target.sceneObject());
}

}  // namespace EngineExtensions
