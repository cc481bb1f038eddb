#include "engine/scene/SceneObject.h"

#include "engine/core/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Scratch.h"

namespace engine {

SceneObject& SceneObject::Create(std::string name, Transform* parent) {
  Scene& scene = parent ? parent->sceneObject().scene() : Engine::Current().scene();
  return scene.CreateObject(std::move(name), parent);
}

SceneObject::SceneObject(Scene& scene, std::string name) : scene_(&scene), name_(std::move(name)) {
  auto t = std::make_unique<Transform>();
  t->owner_ = this;
  transform_ = t.get();
  components_.push_back(std::move(t));
}

SceneObject::~SceneObject() {
  // Components go first (last added first), the transform last.
  while (components_.size() > 1) components_.pop_back();
  components_.clear();
}

bool SceneObject::activeInHierarchy() const {
  for (const Transform* t = transform_; t; t = t->parent())
    if (!t->sceneObject().activeSelf_) return false;
  return true;
}

void SceneObject::CollectActivationChange(bool /*becomingActive*/, std::vector<SceneObject*>& out) {
  // This object and every descendant whose own flag is set (those change along with it).
  out.push_back(this);
  for (Transform* child : transform_->children_)
    if (child->sceneObject().activeSelf_) child->sceneObject().CollectActivationChange(true, out);
}

void SceneObject::SetActive(bool active) {
  if (active == activeSelf_) return;
  bool was = activeInHierarchy();
  activeSelf_ = active;
  bool now = activeInHierarchy();
  if (was == now || !scene_->running() || scene_->deferHooks_ || destroyRequested_) return;
  detail::Scratch<SceneObject*> scratch;
  std::vector<SceneObject*>& changed = scratch.get();
  CollectActivationChange(now, changed);
  if (now)
    Engine::Current().Activate(changed);
  else
    Engine::Current().Deactivate(changed);
}

Component& SceneObject::AttachComponent(std::unique_ptr<Component> component) {
  component->owner_ = this;
  components_.push_back(std::move(component));
  return *components_.back();
}

Component& SceneObject::AddComponent(std::unique_ptr<Component> component) {
  Component& c = AttachComponent(std::move(component));
  if (scene_->running() && !scene_->deferHooks_) Engine::Current().ComponentAdded(c);
  return c;
}

}  // namespace engine
