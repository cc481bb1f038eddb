/*
 * Ties colliders to the physics world and describes the collider family to the type registry.
 * Enabling and disabling hand the component to the world's implementation, which shares its
 * ColliderState; there a non-negative index marks a collider that is in the world. The world
 * pointer stays null until the first enable, so the other methods test it before use.
 */
#include "engine/physics/Collider.h"

#include "engine/data/TypeRegistry.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/SphereCollider.h"
#include "engine/physics/detail/PhysicsState.h"
#include "engine/scene/Transform.h"

namespace engine {

using namespace detail;

// Made with the component (at load), so its first activation in play allocates nothing.
Collider::Collider() : state_(std::make_unique<ColliderState>()) {
  state_->link.collider = this;
  physicsRole_ = PhysicsRole::Collider;
}

Collider::~Collider() {
  // A disabled collider can still have a body recorded in its state, so a negative index alone
  // does not skip the clean-up. One that was never enabled has no world to tell.
  if (state_ && world_ && (state_->index >= 0 || state_->body)) world_->impl_->ForgetCollider(*this);
}

[[gnu::hot]] void Collider::OnEnable() {
  if (!world_) world_ = &PhysicsWorld::Get();  // one world per engine, for the component's life
  world_->impl_->AddCollider(*this);
}

[[gnu::hot]] void Collider::OnDisable() {
  if (state_ && state_->index >= 0 && world_) world_->impl_->RemoveCollider(*this);
}

RigidBody* Collider::attachedRigidBody() const {
  if (!state_ || state_->index < 0 || !world_) return nullptr;
  // Flush has to run before placed and body are read, as both are answers of the world; a collider
  // not yet placed gives nullptr, just like a static one.
  world_->impl_->Flush();
  return state_->placed ? state_->body : nullptr;
}

Transform* Collision::transform() const {
  SceneObject* o = sceneObject.get();
  return o ? &o->transform() : nullptr;
}

// ---- registration ---------------------------------------------------------------------------------

void PhysicsMaterial::Register(TypeRegistry& types) {
  types.Type<PhysicsMaterial>("PhysicsMaterial")
      .Field("friction", &PhysicsMaterial::friction)
      .Field("bounciness", &PhysicsMaterial::bounciness);
}

void Collider::Register(TypeRegistry& types) {
  // Each shape's Register comes through here, so registering all three repeats these two types
  // three times; the registry has to accept that.
  PhysicsMaterial::Register(types);
  types.Type<Collider>("Collider")
      .Field("isTrigger", &Collider::isTrigger)
      .Field("center", &Collider::center)
      .Field("material", &Collider::material);
}

void BoxCollider::Register(TypeRegistry& types) {
  Collider::Register(types);
  types.Type<BoxCollider>("BoxCollider").Base<Collider>().Field("size", &BoxCollider::size);
}

void SphereCollider::Register(TypeRegistry& types) {
  Collider::Register(types);
  types.Type<SphereCollider>("SphereCollider").Base<Collider>().Field("radius", &SphereCollider::radius);
}

void CapsuleCollider::Register(TypeRegistry& types) {
  Collider::Register(types);
  types.Type<CapsuleCollider>("CapsuleCollider")
      .Base<Collider>()
      .Field("radius", &CapsuleCollider::radius)
      .Field("height", &CapsuleCollider::height)
      .Field("direction", &CapsuleCollider::direction);
}

}  // namespace engine
