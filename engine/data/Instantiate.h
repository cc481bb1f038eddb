#pragma once
// Instantiate: copies of object trees (templates, or any object of a scene).
//
//   SceneObject& level = Instantiate(*levelTemplate);                       // pose of the template
//   Element& bag = Instantiate(*elementPrefab, spawnPoint, spawnRotation, &spawner->transform());
//
// Contract:
// - A copy holds the whole tree of the original: names (kept as they are), tags, active flags,
//   local poses, and every component with every field its type registers (TypeRegistry.h). State
//   that no registration names starts at its default, and runtime listeners of events are not
//   copied (their scene bindings are).
// - A reference that points inside the original tree points at the matching object of the copy;
//   every other reference keeps pointing where it pointed.
// - The whole tree exists before any hook runs; then, inside Instantiate, Awake and OnEnable of
//   the copy's active objects run in tree order (Start before their first Update). An inactive
//   original gives an inactive copy whose Awake waits for its activation. While a scene is being
//   built the copy's hooks wait for the end of the build, with the scene's own.
// - A component of an unregistered type cannot be copied: it is left out, with an error logged.
// - The copy goes into the scene of `parent`, or into the current scene.
// Main thread only.

#include <concepts>
#include <unordered_map>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Transform.h"

namespace engine {

class Scene;

// Under `parent` with the original's local pose; without a parent, at the original's world pose.
SceneObject& Instantiate(const SceneObject& original, Transform* parent = nullptr);
// At a world position and rotation, under `parent` (nullptr: at the top of the scene).
SceneObject& Instantiate(const SceneObject& original, Vector3 position, Quaternion rotation,
                         Transform* parent = nullptr);

namespace detail {
Component& InstantiateComponent(const Component& original, const Vector3* position,
                                const Quaternion* rotation, Transform* parent);
}  // namespace detail

// The same for the tree of a template's component, answering the matching component of the copy.
template <class T>
requires std::derived_from<T, Component> T& Instantiate(const T& original, Transform* parent = nullptr) {
  return static_cast<T&>(detail::InstantiateComponent(original, nullptr, nullptr, parent));
}
template <class T>
requires std::derived_from<T, Component> T& Instantiate(const T& original, Vector3 position,
                                                        Quaternion rotation, Transform* parent = nullptr) {
  return static_cast<T&>(detail::InstantiateComponent(original, &position, &rotation, parent));
}

// Which original object became which copy.
using CopyMap = std::unordered_map<const Object*, Object*>;

// The copying alone, for loaders: copies `original` into `scene` under `parent` and runs no hook.
// `copies`, when given, receives the map from originals to copies.
SceneObject& CopyObjectTree(const SceneObject& original, Scene& scene, Transform* parent,
                            CopyMap* copies = nullptr);

}  // namespace engine
