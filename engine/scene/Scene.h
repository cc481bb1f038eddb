#pragma once
// Scene: owns scene objects and keeps the ordered list of root objects.
//
// A running scene (the engine's current scene) gets lifecycle hooks; a dormant one (the asset
// store's template holder) only holds objects: nothing of it awakes, updates or collides.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/SceneObject.h"

namespace engine {

class Scene {
 public:
  Scene(std::string name, bool running);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& name() const { return name_; }
  bool running() const { return running_; }
  int buildIndex() const { return buildIndex_; }
  void SetBuildIndex(int index) { buildIndex_ = index; }

  // Creates an object without running any hook; SceneObject::Create and AddComponent run them.
  SceneObject& CreateObject(std::string name, Transform* parent = nullptr);

  const std::vector<Transform*>& roots() const { return roots_; }
  // While set, adding components and activating objects run no hooks; the builder of the scene
  // (or of an instantiated template) runs them once everything exists (Engine::AwakeTree).
  bool defersHooks() const { return deferHooks_; }
  void SetDeferHooks(bool defer) { deferHooks_ = defer; }
  size_t objectCount() const { return objects_.size(); }

  // Depth-first over the roots in sibling order; `visit` returns false to stop.
  template <class F>
  bool Visit(F&& visit, bool includeInactive = true) const {
    for (Transform* root : roots_)
      if (!VisitFrom(*root, visit, includeInactive)) return false;
    return true;
  }

  // The first component of type T (derived types match) on an object active in hierarchy, in
  // hierarchy order; with includeInactive, on any object.
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    T* found = nullptr;
    Visit(
        [&](SceneObject& o) {
          if (!includeInactive && !o.activeInHierarchy()) return true;
          if (T* t = o.GetComponent<T>()) {
            found = t;
            return false;
          }
          return true;
        },
        includeInactive);
    return found;
  }
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    Visit(
        [&](SceneObject& o) {
          if (includeInactive || o.activeInHierarchy())
            for (T* t : o.GetComponents<T>()) out.push_back(t);
          return true;
        },
        includeInactive);
    return out;
  }

  // An object active in hierarchy by name; a name with '/' is a path from a root.
  SceneObject* Find(std::string_view nameOrPath) const;

 private:
  friend class Engine;
  friend class SceneObject;
  friend class Transform;

  template <class F>
  static bool VisitFrom(Transform& t, F& visit, bool includeInactive) {
    SceneObject& o = t.sceneObject();
    if (!includeInactive && !o.activeSelf()) return true;
    if (!visit(o)) return false;
    for (size_t i = 0; i < t.childCount(); ++i)
      if (!VisitFrom(t.GetChild(i), visit, includeInactive)) return false;
    return true;
  }

  // Removes the object and its subtree from the scene and frees them (no hooks).
  void Free(SceneObject& object);

  std::string name_;
  bool running_;
  bool deferHooks_ = false;  // while a scene is being built: hooks run once it is complete
  int buildIndex_ = -1;
  std::vector<std::unique_ptr<SceneObject>> objects_;
  // Free's list of the subtree being freed, kept between calls so a destruction in play allocates
  // nothing (room for kFreeScratch objects from the start).
  std::vector<SceneObject*> freeScratch_;
  static constexpr size_t kFreeScratch = 256;
  std::vector<Transform*> roots_;
};

}  // namespace engine
