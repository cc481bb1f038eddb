/*
 * Creates, finds and frees scene objects, keeping two structures in step: a flat owning array and
 * the hierarchy of raw Transform pointers. Each object stores its own array index, so removal
 * needs no search, but array order stops matching hierarchy order after a removal. No lifecycle
 * hooks run from here.
 */
#include "engine/scene/Scene.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace engine {

Scene::Scene(std::string name, bool running) : name_(std::move(name)), running_(running) {
  freeScratch_.reserve(kFreeScratch);
}

Scene::~Scene() {
  // Children before parents is not required: objects hold no owning links to each other.
  objects_.clear();
}

SceneObject& Scene::CreateObject(std::string name, Transform* parent) {
  auto object = std::make_unique<SceneObject>(*this, std::move(name));
  SceneObject& o = *object;
  o.sceneIndex_ = objects_.size();
  objects_.push_back(std::move(object));
  if (parent && &parent->sceneObject().scene() == this) {
    o.transform_->parent_ = parent;
    parent->children_.push_back(o.transform_);
    // An object made under an inactive parent starts inactive in the hierarchy, whatever its own
    // flag says.
    o.activeInHierarchy_ = parent->sceneObject().activeInHierarchy_;
  } else {
    if (parent) Log::Error("An object cannot be created under a parent of another scene; it was made a root");
    roots_.push_back(o.transform_);
  }
  return o;
}

SceneObject* Scene::Find(std::string_view nameOrPath) const {
  if (nameOrPath.find('/') != std::string_view::npos) {
    std::string_view path = nameOrPath;
    if (!path.empty() && path.front() == '/') path.remove_prefix(1);
    size_t slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (Transform* root : roots_) {
      if (root->sceneObject().name() != first) continue;
      // For "/A/B/C", `first` is "A" and the root searches for "B/C"; "/A" yields the root itself.
      // Roots sharing a name are tried in turn until one gives an active match.
      Transform* t = slash == std::string_view::npos ? root : root->Find(path.substr(slash + 1));
      if (t && t->sceneObject().activeInHierarchy()) return &t->sceneObject();
    }
    return nullptr;
  }
  SceneObject* found = nullptr;
  Visit(
      [&](SceneObject& o) {
        if (o.name() == nameOrPath) {
          found = &o;
          return false;
        }
        return true;
      },
      false);
  return found;
}

void Scene::Free(SceneObject& object) {
  Transform& t = object.transform();
  std::vector<Transform*>& siblings = t.SiblingList();
  siblings.erase(std::remove(siblings.begin(), siblings.end(), &t), siblings.end());
  t.parent_ = nullptr;

  // The kept list, taken for this call: a Free from a destructor below finds it empty and uses its own.
  std::vector<SceneObject*> subtree = std::move(freeScratch_);
  subtree.clear();
  auto collect = [&](auto& self, SceneObject& o) -> void {
    subtree.push_back(&o);
    for (Transform* child : o.transform().children_) self(self, child->sceneObject());
  };
  collect(collect, object);
  // Free deepest first so no object outlives its parent.
  for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
    SceneObject* o = *it;
    // Read here rather than while collecting, because an earlier removal may have moved this
    // object.
    size_t index = o->sceneIndex_;
    std::unique_ptr<SceneObject> owned = std::move(objects_[index]);
    // With five objects and index 1, object 4 moves into slot 1. If the object is already last,
    // its slot is now null and must not be dereferenced.
    if (index + 1 != objects_.size()) {
      objects_[index] = std::move(objects_.back());
      objects_[index]->sceneIndex_ = index;
    }
    objects_.pop_back();
    // Destroyed only once the array is consistent again, since a destructor may re-enter Free.
    owned.reset();
  }
  subtree.clear();
  // A nested Free may have left its own buffer here; the larger one is kept.
  if (subtree.capacity() > freeScratch_.capacity()) freeScratch_ = std::move(subtree);
}

}  // namespace engine
