/*
 * Gives a scene object a Bullet rigid body and turns component calls into operations on it. The
 * constructor builds the Bullet side, OnEnable and OnDisable hand the body to the physics world
 * and take it out, and the destructor clears what the world still holds. Velocity, force, move and
 * sleep calls first go through ReadyState, which yields null while the body is out of the world,
 * so they then do nothing or return zero or false. Some requests act on Bullet at once; others are
 * stored in BodyState for the next step.
 */
#include "engine/physics/RigidBody.h"

#include "engine/data/TypeRegistry.h"
#include "engine/physics/detail/PhysicsState.h"
#include "engine/scene/Transform.h"

namespace engine {

using namespace detail;

// The Bullet side is made with the component (at load), so a body's first activation in play
// allocates nothing.
RigidBody::RigidBody() : state_(std::make_unique<BodyState>()) {
  physicsRole_ = PhysicsRole::Body;
  state_->link.body = this;
  btRigidBody::btRigidBodyConstructionInfo info(1.f, nullptr, &EmptyShape(), btVector3(1.f, 1.f, 1.f));
  state_->rb = std::make_unique<btRigidBody>(info);
  // Bullet keeps this raw pointer, so the link must stay at a fixed address: it lives in the
  // heap-allocated BodyState, which the component owns.
  state_->rb->setUserPointer(&state_->link);
  // Without this flag Bullet would overwrite the body's own gravity with the world's when the body
  // is added.
  state_->rb->setFlags(state_->rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
  state_->solids.reserve(2);
  state_->triggers.reserve(2);
}

RigidBody::~RigidBody() {
  // An index below 0 is not enough to skip this: a parked body is still in the Bullet world, and
  // the dirty and kept lists hold raw pointers to the state.
  if (state_ && world_ && (state_->index >= 0 || state_->parked || state_->dirtyListed || state_->keptListed))
    world_->impl_->ForgetBody(*state_);
}

[[gnu::hot]] void RigidBody::OnEnable() {
  if (!world_) world_ = &PhysicsWorld::Get();  // one world per engine, for the component's life
  world_->impl_->AddBody(*this);
}

[[gnu::hot]] void RigidBody::OnDisable() {
  if (state_ && state_->index >= 0 && world_) world_->impl_->RemoveBody(*this);
}

// Flushes pending world changes before applying changed tuning, so callers see current shapes and
// can rely on applied.isKinematic. Even the const getters may therefore change the world.
BodyState* RigidBody::ReadyState() const {
  if (!state_ || state_->index < 0 || !world_) return nullptr;
  PhysicsWorld::Impl& impl = *world_->impl_;
  impl.Flush();
  impl.ApplySettingsIfChanged(*state_, const_cast<RigidBody&>(*this));
  return state_.get();
}

Vector3 RigidBody::velocity() const {
  BodyState* s = ReadyState();
  return s ? FromBt(s->rb->getLinearVelocity()) : Vector3::zero();
}

void RigidBody::SetVelocity(Vector3 v) {
  BodyState* s = ReadyState();
  if (!s || s->applied.isKinematic) return;
  s->rb->setLinearVelocity(ToBt(v));
  s->rb->activate(true);
}

Vector3 RigidBody::angularVelocity() const {
  BodyState* s = ReadyState();
  return s ? FromBt(s->rb->getAngularVelocity()) : Vector3::zero();
}

void RigidBody::SetAngularVelocity(Vector3 w) {
  BodyState* s = ReadyState();
  if (!s || s->applied.isKinematic) return;
  s->rb->setAngularVelocity(ToBt(w));
  s->rb->activate(true);
}

// Read from the transform, so a MovePosition request doesn't show here until a step has written
// the pose back.
Vector3 RigidBody::position() const { return transform().position(); }
Quaternion RigidBody::rotation() const { return transform().rotation(); }

void RigidBody::AddForce(Vector3 force, ForceMode mode) {
  BodyState* s = ReadyState();
  if (!s || s->applied.isKinematic) return;
  btRigidBody& rb = *s->rb;
  switch (mode) {
    case ForceMode::Force: rb.applyCentralForce(ToBt(force)); break;
    // Bullet multiplies forces by the inverse mass, so dividing by it here cancels the mass: at 2
    // kg, 3 m/s² becomes 6 N, which again gives 3 m/s².
    case ForceMode::Acceleration: rb.applyCentralForce(ToBt(force) / rb.getInvMass()); break;
    case ForceMode::Impulse: rb.applyCentralImpulse(ToBt(force)); break;
    case ForceMode::VelocityChange:
      // setLinearVelocity doesn't apply the linear factor as the force and impulse calls do, so it
      // is multiplied in here; an axis with factor 0 gains nothing.
      rb.setLinearVelocity(rb.getLinearVelocity() + ToBt(force) * rb.getLinearFactor());
      break;
  }
  rb.activate(true);
}

void RigidBody::AddTorque(Vector3 torque, ForceMode mode) {
  BodyState* s = ReadyState();
  if (!s || s->applied.isKinematic) return;
  btRigidBody& rb = *s->rb;
  switch (mode) {
    case ForceMode::Force: rb.applyTorque(ToBt(torque)); break;
    case ForceMode::Acceleration:
      // Requests add up until the step: two calls of 1 rad/s² leave 2 pending. Visit is needed
      // because the step looks only at listed bodies.
      s->angularAcceleration += torque;
      s->hasAngularAcceleration = true;
      world_->impl_->Visit(*s);  // applied before the step
      break;
    case ForceMode::Impulse: rb.applyTorqueImpulse(ToBt(torque)); break;
    case ForceMode::VelocityChange:
      rb.setAngularVelocity(rb.getAngularVelocity() + ToBt(torque) * rb.getAngularFactor());
      break;
  }
  rb.activate(true);
}

void RigidBody::MovePosition(Vector3 p) {
  BodyState* s = ReadyState();
  if (!s) return;
  s->movePosition = p;
  s->hasMovePosition = true;
  world_->impl_->Visit(*s);
}

void RigidBody::MoveRotation(Quaternion q) {
  BodyState* s = ReadyState();
  if (!s) return;
  s->moveRotation = q;
  s->hasMoveRotation = true;
  world_->impl_->Visit(*s);
}

bool RigidBody::IsSleeping() const {
  BodyState* s = ReadyState();
  return s && !s->applied.isKinematic && !s->rb->isActive();
}

void RigidBody::WakeUp() {
  if (BodyState* s = ReadyState(); s && !s->applied.isKinematic) s->rb->activate(true);
}

// Clears both velocities first, so the body doesn't resume its old motion when woken, then sets
// the sleeping state directly instead of waiting for Bullet's timer.
void RigidBody::Sleep() {
  BodyState* s = ReadyState();
  if (!s || s->applied.isKinematic) return;
  s->rb->setLinearVelocity(btVector3(0.f, 0.f, 0.f));
  s->rb->setAngularVelocity(btVector3(0.f, 0.f, 0.f));
  s->rb->setActivationState(ISLAND_SLEEPING);
}

void RigidBody::Register(TypeRegistry& types) {
  // The last three names are unions of the single bits: 7, 56 and 63.
  types.Flags<RigidBodyConstraints>("RigidBodyConstraints",
                                    {{"None", RigidBodyConstraints::None},
                                     {"FreezePositionX", RigidBodyConstraints::FreezePositionX},
                                     {"FreezePositionY", RigidBodyConstraints::FreezePositionY},
                                     {"FreezePositionZ", RigidBodyConstraints::FreezePositionZ},
                                     {"FreezeRotationX", RigidBodyConstraints::FreezeRotationX},
                                     {"FreezeRotationY", RigidBodyConstraints::FreezeRotationY},
                                     {"FreezeRotationZ", RigidBodyConstraints::FreezeRotationZ},
                                     {"FreezePosition", RigidBodyConstraints::FreezePosition},
                                     {"FreezeRotation", RigidBodyConstraints::FreezeRotation},
                                     {"FreezeAll", RigidBodyConstraints::FreezeAll}});
  types.Type<RigidBody>("RigidBody")
      .Field("mass", &RigidBody::mass)
      .Field("drag", &RigidBody::drag)
      .Field("angularDrag", &RigidBody::angularDrag)
      .Field("useGravity", &RigidBody::useGravity)
      .Field("isKinematic", &RigidBody::isKinematic)
      .Field("constraints", &RigidBody::constraints)
      .Operation("WakeUp", &RigidBody::WakeUp)
      .Operation("Sleep", &RigidBody::Sleep);
}

}  // namespace engine
