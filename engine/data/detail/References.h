#pragma once
// Internal to the data layer: resolving the references read from a file, and finding the component
// a reference names.

#include <string>
#include <vector>

#include "engine/data/detail/DataContext.h"

namespace engine {

class Component;
class SceneObject;
class Transform;
struct TypeInfo;

// What the paths of one file start from.
struct ReferenceScope {
  std::vector<Transform*> tops;  ///< a scene file: its top objects
  SceneObject* root = nullptr;   ///< a template file: its root
  std::string selfAsset;         ///< a template file: its own asset name
};

// Resolves every deferred reference of `ctx` (reporting what resolves to nothing or does not fit).
void ResolveReferences(ReadContext& ctx, const ReferenceScope& scope);

// The `index`-th component of `object` that is of the registered `type` (derived types included).
Component* FindComponentOf(const SceneObject& object, const TypeInfo& type, size_t index);
// The position of `component` among the components of its object of the registered `type`.
size_t ComponentIndexOf(const Component& component, const TypeInfo& type);

// Logs each issue as one error line.
void LogIssues(const std::vector<DataIssue>& issues);

}  // namespace engine
