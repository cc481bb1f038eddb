#pragma once
// SceneObject: a named node of a scene, with a tag, an active flag, a transform and an ordered list
// of components (the Transform is always the first).
//
// Active in hierarchy = its own active flag and every ancestor's. Objects belong to their scene;
// destroy them with engine::Destroy (takes effect at the end of the frame).

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace engine {

class Component;
class Transform;
class Scene;

class SceneObject : public Object {
 public:
  // Creates an object in the engine's current scene (at the root, or under `parent`).
  static SceneObject& Create(std::string name = "New Object", Transform* parent = nullptr);

  SceneObject(Scene& scene, std::string name);
  ~SceneObject() override;

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  // Runs Awake/OnEnable or OnDisable of every component whose state changes, children included.
  void SetActive(bool active);
  // Whether a RigidBody was ever added to it (it may be gone since): objects answering false hold
  // none, and the physics world looks no further at their components.
  bool everHadBody() const { return hadBody_; }
  // The same for a RigidBody or a Collider.
  bool everHadPhysics() const { return hadPhysics_; }

  Transform& transform() const { return *transform_; }
  Scene& scene() const { return *scene_; }

  // Adds a component. For an object active in hierarchy (in a running scene) its Awake and OnEnable
  // run before this returns.
  template <class T, class... Args>
  T& AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "T must be a Component");
    auto component = detail::NewComponent<T>(std::forward<Args>(args)...);
    T& ref = *component;
    AddComponent(std::unique_ptr<Component>(std::move(component)));
    return ref;
  }
  Component& AddComponent(std::unique_ptr<Component> component);
  // Adds a component without running any hook (scene loading adds everything first).
  Component& AttachComponent(std::unique_ptr<Component> component);

  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  // Depth first, this object first; inactive objects are skipped unless asked for.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

 private:
  friend class Engine;
  friend class Scene;
  friend class Transform;
  friend class Component;

  // Sets the cached activeInHierarchy of this object and of every descendant whose own flag is set
  // (those change along with it) to `active`, and lists them in `out` (depth first, this first).
  void CollectActivationChange(bool active, std::vector<SceneObject*>& out);
  // The cached flag alone, where no hook is due (a scene not running, or loading).
  void SetHierarchyActive(bool active);
  // After this object's own flag or its parent changed: brings the cached activeInHierarchy of the
  // subtree up to date and runs the hooks that are due.
  void HierarchyActivityChanged();

  Scene* scene_;
  std::string name_;
  std::string tag_ = "Untagged";
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;  // activeSelf_ and every ancestor's; kept by SetActive and SetParent
  uint8_t componentCalls_ = 0;     // Component::calls_ of every component it has had, together
  bool routinesStarted_ = false;   // a component of it has started a routine (ever)
  // Every component was awake, started (or without a Start) and neither in a hook list nor in a
  // live list at its last quiet activation, and none has been added or destroyed since: switching
  // it on or off only flips the components' flags. (What that needs only ever becomes true.)
  bool plain_ = false;
  // Every component was awake, started (or without a Start), in no hook list and no live list at
  // the end of its last full activation walk, and none has been added or destroyed since: switching
  // it on or off only flips the components' flags and calls their OnEnable or OnDisable (a pooled
  // bag's body and collider).
  bool hooksOnly_ = false;
  bool hadBody_ = false;  // a RigidBody was added to it at some point
  bool hadPhysics_ = false;  // a RigidBody or a Collider was added to it at some point
  Transform* transform_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;
  size_t sceneIndex_ = 0;  // position in the scene's ownership list
};

}  // namespace engine

#include "engine/scene/Transform.h"
