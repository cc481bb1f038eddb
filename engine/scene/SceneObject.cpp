#include "engine/scene/SceneObject.h"

#include "engine/core/Log.h"
#include "engine/scene/Engine.h"

namespace engine {

SceneObject& SceneObject::Create(std::string name, Transform* parent) {
  Scene& scene = parent ? parent->sceneObject().scene() : Engine::Current().scene();
  return scene.CreateObject(std::move(name), parent);
}

SceneObject::SceneObject(Scene& scene, std::string name) : scene_(&scene), name_(std::move(name)) {
  auto t = detail::NewComponent<Transform>();
  t->owner_ = this;
  transform_ = t.get();
  componentCalls_ = t->calls_;
  components_.push_back(std::move(t));
}

SceneObject::~SceneObject() {
  // Components go first (last added first), the transform last.
  while (components_.size() > 1) components_.pop_back();
  components_.clear();
}

void SceneObject::CollectActivationChange(bool active, std::vector<SceneObject*>& out) {
  activeInHierarchy_ = active;
  out.push_back(this);
  for (Transform* child : transform_->children_)
    if (child->sceneObject().activeSelf_) child->sceneObject().CollectActivationChange(active, out);
}

void SceneObject::SetHierarchyActive(bool active) {
  activeInHierarchy_ = active;
  for (Transform* child : transform_->children_)
    if (child->sceneObject().activeSelf_) child->sceneObject().SetHierarchyActive(active);
}

[[gnu::hot]] void SceneObject::HierarchyActivityChanged() {
  const Transform* parent = transform_->parent();
  const bool now = activeSelf_ && (!parent || parent->sceneObject().activeInHierarchy_);
  if (now == activeInHierarchy_) return;
  if (!scene_->running() || scene_->deferHooks_ || destroyRequested_) {
    SetHierarchyActive(now);
    return;
  }
  Engine::Current().SubtreeActivityChanged(*this, now);
}

// [[gnu::hot]] marks the functions a pooled object's hand-out and return run through (activation,
// physics registration, placement, here and in the physics and pooling sources): the compiler keeps
// them together, so after a frame has pushed them out of the instruction cache they come back in
// fewer lines and pages.
[[gnu::hot]] void SceneObject::SetActive(bool active) {
  if (active == activeSelf_) return;
  activeSelf_ = active;
  HierarchyActivityChanged();
}

Component& SceneObject::AttachComponent(std::unique_ptr<Component> component) {
  component->owner_ = this;
  componentCalls_ |= component->calls_;
  if (component->physicsRole() == Component::PhysicsRole::Body) hadBody_ = true;
  if (component->physicsRole() != Component::PhysicsRole::None) hadPhysics_ = true;
  plain_ = false;
  hooksOnly_ = false;
  components_.push_back(std::move(component));
  return *components_.back();
}

Component& SceneObject::AddComponent(std::unique_ptr<Component> component) {
  Component& c = AttachComponent(std::move(component));
  if (scene_->running() && !scene_->deferHooks_) Engine::Current().ComponentAdded(c);
  return c;
}

}  // namespace engine
