#pragma once
// Template members of Component and SceneObject that need the whole object model; included at the
// end of Transform.h, after Component, SceneObject and Transform are all complete. Included on its
// own, it brings in Transform.h first (whose own include of this file is then skipped).

#include "engine/scene/Transform.h"

namespace engine {

template <class T>
T* Component::GetComponent() const {
  return owner_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return owner_->GetComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent() const {
  return owner_->GetComponentInParent<T>();
}



template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy()) return nullptr;
  if (T* t = GetComponent<T>()) return t;
  for (size_t i = 0; i < transform_->childCount(); ++i) {
    const SceneObject& child = transform_->GetChild(i).sceneObject();
    // Skips the child's whole subtree, even where objects deeper down are active themselves.
    if (!includeInactive && !child.activeSelf()) continue;
    if (T* t = child.GetComponentInChildren<T>(includeInactive)) return t;
  }
  return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  if (!includeInactive && !activeInHierarchy()) return out;
  // A lambda cannot name itself, so it is passed in as `self` to recurse.
  auto visit = [&](auto& self, const SceneObject& o) -> void {
    // Own components precede the children's: A with children B (holding C) and D gives A, B, C, D.
    for (T* t : o.GetComponents<T>()) out.push_back(t);
    for (size_t i = 0; i < o.transform().childCount(); ++i) {
      const SceneObject& child = o.transform().GetChild(i).sceneObject();
      if (includeInactive || child.activeSelf()) self(self, child);
    }
  };
  visit(visit, *this);
  return out;
}

template <class T>
T* SceneObject::GetComponentInParent() const {
  // Starts at this object, so its own match wins; active state is not tested.
  for (const Transform* t = transform_; t; t = t->parent())
    if (T* c = t->sceneObject().GetComponent<T>()) return c;
  return nullptr;
}

}  // namespace engine
