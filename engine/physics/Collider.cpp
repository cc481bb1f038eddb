#include "engine/physics/Collider.h"

#include "engine/physics/detail/PhysicsState.h"
#include "engine/scene/Transform.h"

namespace engine {

using namespace detail;

Collider::Collider() = default;

Collider::~Collider() {
  if (state_ && state_->index >= 0 && world_) world_->impl_->RemoveCollider(*this);
}

void Collider::OnEnable() {
  world_ = &PhysicsWorld::Get();
  world_->impl_->AddCollider(*this);
}

void Collider::OnDisable() {
  if (state_ && state_->index >= 0 && world_) world_->impl_->RemoveCollider(*this);
}

RigidBody* Collider::attachedRigidBody() const {
  if (!state_ || state_->index < 0 || !world_) return nullptr;
  world_->impl_->Flush();
  return state_->placed ? state_->body : nullptr;
}

Transform* Collision::transform() const {
  SceneObject* o = sceneObject.get();
  return o ? &o->transform() : nullptr;
}

}  // namespace engine
