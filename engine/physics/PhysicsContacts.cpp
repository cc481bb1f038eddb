// Pair tracking and callback delivery of the physics world.
//
// Bullet tells us, from inside its step, when a contact manifold gets its first point and when it
// loses its last one (or is destroyed). Each manifold belongs to one pair of colliders (a compound
// body has one manifold per child shape). We count live manifolds per pair and, after the step,
// turn the pairs whose count crossed zero into enter and exit events. Manifolds that end outside
// the step (a collider or body leaving, a shape rebuilt) are counted the same way and settled
// after the next step, so a rebuild that keeps a pair touching produces no events at all.

#include <algorithm>

#include "engine/physics/detail/PhysicsState.h"
#include "engine/scene/Fault.h"
#include "engine/scene/Transform.h"

namespace engine {

using namespace detail;

namespace {

// Bullet's contact callbacks are global function pointers without a user argument, so this tells
// them which world to report to. It is null outside any CallbackScope.
PhysicsWorld::Impl* g_active = nullptr;

// On a worker of a parallel narrow phase the callbacks are kept and delivered after it, in order.
void OnManifoldStarted(btPersistentManifold* const& m) {
  if (g_active && !PairDispatcher::KeepStarted(m)) g_active->ManifoldStarted(m);
}
void OnManifoldEnded(btPersistentManifold* const& m) {
  if (g_active && !PairDispatcher::KeepEnded(m)) g_active->ManifoldEnded(m);
}

// The address identifies a manifold only while it lives, because Bullet may reuse the memory for
// another one. An entry therefore has to go when its manifold ends.
uint64_t ManifoldKey(const btPersistentManifold* m) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(m)); }

const PhysicsLink* LinkOf(const btCollisionObject* o) { return static_cast<const PhysicsLink*>(o->getUserPointer()); }

}  // namespace

namespace detail {

void DeliverManifoldStarted(const btPersistentManifold* m, int index0, int index1) {
  if (g_active) g_active->ManifoldStarted(m, index0, index1);
}
void DeliverManifoldEnded(const btPersistentManifold* m) {
  if (g_active) g_active->ManifoldEnded(m);
}

// Saves everything it replaces, so scopes can nest: Unplace opens one and may call RebuildBody,
// which opens its own.
CallbackScope::CallbackScope(PhysicsWorld::Impl& impl, bool waking)
    : previous_(g_active),
      previousStarted_(gContactStartedCallback),
      previousEnded_(gContactEndedCallback),
      previousWaking_(impl.waking) {
  g_active = &impl;
  gContactStartedCallback = &OnManifoldStarted;
  gContactEndedCallback = &OnManifoldEnded;
  // An inner scope can switch waking on but not off for the same world: true outside and false
  // inside stays true. The step's own scope passes false, so bodies that merely move apart are not
  // woken.
  impl.waking = waking || (previous_ == &impl && previousWaking_);
}

CallbackScope::~CallbackScope() {
  // Scopes close in reverse order, so g_active is still the world this scope set. Its flag must be
  // restored before the pointer changes.
  g_active->waking = previousWaking_;
  g_active = previous_;
  gContactStartedCallback = previousStarted_;
  gContactEndedCallback = previousEnded_;
}

}  // namespace detail

// A static collider or a trigger has its own object and is found directly. For a compound body the
// child index doubles as an index into solids, because RebuildBody adds the children in that
// order.
Collider* PhysicsWorld::Impl::ColliderOf(const btCollisionObject* o, int childIndex) const {
  const PhysicsLink* link = LinkOf(o);
  if (!link) return nullptr;
  if (link->collider) return link->collider;
  if (!link->body || !link->body->state_) return nullptr;
  const BodyState& s = *link->body->state_;
  if (!s.usesCompound) return s.solids.empty() ? nullptr : s.solids[0];
  if (childIndex < 0 || static_cast<size_t>(childIndex) >= s.solids.size()) return nullptr;
  return s.solids[static_cast<size_t>(childIndex)];
}

// The pointer alone cannot show that a collider left and came back. Disabling and enabling a
// placed one raises its serial from 5 to 8 (unplace, remove, add), so records holding 5 no longer
// match.
bool PhysicsWorld::Impl::Valid(const Ref<Collider>& ref, uint32_t serial) const {
  Collider* c = ref.get();
  return c && c->state_ && c->state_->index >= 0 && c->state_->serial == serial;
}

void PhysicsWorld::Impl::ManifoldStarted(const btPersistentManifold* m) {
  int index0 = -1, index1 = -1;
  if (m->getNumContacts() > 0) {
    const btManifoldPoint& p = m->getContactPoint(0);
    index0 = p.m_index0;
    index1 = p.m_index1;
  }
  ManifoldStarted(m, index0, index1);
}

void PhysicsWorld::Impl::ManifoldStarted(const btPersistentManifold* m, int index0, int index1) {
  if (!LinkOf(m->getBody0()) || !LinkOf(m->getBody1())) return;
  uint32_t previous;
  if (pairByManifold.Erase(ManifoldKey(m), &previous)) {
    // Its end went unseen; count it as ended before it starts again.
    if (pairs[previous].manifolds > 0) pairs[previous].manifolds--;
    QueuePair(previous);
  }
  Collider* c0 = ColliderOf(m->getBody0(), index0);
  Collider* c1 = ColliderOf(m->getBody1(), index1);
  if (!c0 || !c1 || c0 == c1) return;
  const ColliderState& s0 = *c0->state_;
  const ColliderState& s1 = *c1->state_;
  // The trigger side first; otherwise the older collider.
  bool swap = (s1.isTrigger && !s0.isTrigger) ||
              (s0.isTrigger == s1.isTrigger && c1->GetInstanceID() < c0->GetInstanceID());
  Collider* a = swap ? c1 : c0;
  Collider* b = swap ? c0 : c1;
  const ColliderState& sa = *a->state_;
  const ColliderState& sb = *b->state_;
  uint64_t key = (static_cast<uint64_t>(static_cast<uint32_t>(a->GetInstanceID())) << 32) |
                 static_cast<uint32_t>(b->GetInstanceID());

  uint32_t index;
  if (const uint32_t* found = pairByKey.Find(key)) {
    index = *found;
  } else {
    if (freePairs.empty()) {
      index = static_cast<uint32_t>(pairs.size());
      pairs.emplace_back();
    } else {
      index = freePairs.back();
      freePairs.pop_back();
    }
    pairs[index] = PairRecord{};
    pairs[index].live = true;
    pairs[index].key = key;
    pairByKey.Set(key, index);
  }
  PairRecord& p = pairs[index];
  if (p.a.get() != a || p.b.get() != b || p.serialA != sa.serial || p.serialB != sb.serial) {
    // New, or left over from an earlier membership of one of them (which ended silently).
    p.a = a;
    p.b = b;
    p.serialA = sa.serial;
    p.serialB = sb.serial;
    p.manifolds = 0;
    p.reported = false;
    p.trigger = sa.isTrigger || sb.isTrigger;
  }
  auto velocity = [](const ColliderState& cs) {
    return cs.body ? FromBt(cs.body->state_->rb->getLinearVelocity()) : Vector3::zero();
  };
  if (p.manifolds == 0) p.relativeVelocity = velocity(sb) - velocity(sa);
  p.manifolds++;
  p.manifold = m;
  p.manifoldAIsBody0 = !swap;
  pairByManifold.Set(ManifoldKey(m), index);
  QueuePair(index);
}

void PhysicsWorld::Impl::ManifoldEnded(const btPersistentManifold* m) {
  uint32_t index;
  // Erasing the entry makes each manifold count down once at most; one that was never tracked is
  // ignored.
  if (!pairByManifold.Erase(ManifoldKey(m), &index)) return;
  PairRecord& p = pairs[index];
  if (p.manifolds > 0) p.manifolds--;
  // Reconcile reads contact points through this pointer, so it must not outlive the manifold. If
  // other manifolds of the pair remain, an enter event may then carry no contacts.
  if (p.manifold == m) p.manifold = nullptr;
  QueuePair(index);
  if (waking) {
    // Something left the world: what rested on it must not hang in the air asleep.
    for (const btCollisionObject* o : {m->getBody0(), m->getBody1()})
      if (const btRigidBody* rb = btRigidBody::upcast(o); rb && !rb->isStaticOrKinematicObject()) {
        const_cast<btRigidBody*>(rb)->activate(true);
        // Listing the body as visited lets the write-back copy its pose once it moves again.
        if (const PhysicsLink* link = LinkOf(o); link && link->body && link->body->state_) Visit(*link->body->state_);
      }
  }
}

void PhysicsWorld::Impl::QueuePair(uint32_t index) {
  PairRecord& p = pairs[index];
  if (p.queued) return;
  // Keeps an index in the list once however often the count changes; Reconcile looks only at the
  // final count.
  p.queued = true;
  changedPairs.push_back(index);
}

void PhysicsWorld::Impl::FreePair(uint32_t index) {
  PairRecord& p = pairs[index];
  // Must come before the reset below, which wipes the key.
  pairByKey.Erase(p.key);
  p = PairRecord{};
  freePairs.push_back(index);
}

// Compares the live count with what was last reported. A positive count not yet reported gives an
// enter, zero after a report gives an exit, and a touch that began and ended in between gives
// nothing.
void PhysicsWorld::Impl::Reconcile() {
  for (size_t i = 0; i < changedPairs.size(); ++i) {
    uint32_t index = changedPairs[i];
    PairRecord& p = pairs[index];
    if (!p.live) continue;
    p.queued = false;
    bool valid = Valid(p.a, p.serialA) && Valid(p.b, p.serialB);
    if (!valid) {
      // A collider left the world: the pair ends without a word.
      if (p.manifolds == 0) FreePair(index);
      else p.reported = false;
      // While manifolds are still counted the record keeps its slot, because pairByManifold refers
      // to it by index. The end of the last one queues it again, and it is freed then.
      continue;
    }
    if (p.manifolds > 0 && !p.reported) {
      p.reported = true;
      PhysicsEvent& e = (p.trigger ? triggerEvents : collisionEvents).emplace_back();
      e.kind = PhysicsEvent::Kind::Enter;
      e.a = p.a;
      e.b = p.b;
      e.serialA = p.serialA;
      e.serialB = p.serialB;
      e.relativeVelocity = p.relativeVelocity;
      e.impulse = Vector3::zero();
      e.contactCount = 0;
      if (!p.trigger && p.manifold) {
        const btPersistentManifold& m = *p.manifold;
        float toward = p.manifoldAIsBody0 ? 1.f : -1.f;  // Bullet's normal points at body 0
        int n = std::min(m.getNumContacts(), static_cast<int>(e.contacts.size()));
        for (int k = 0; k < n; ++k) {
          const btManifoldPoint& pt = m.getContactPoint(k);
          ContactPoint& cp = e.contacts[static_cast<size_t>(k)];
          cp.point = FromBt((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
          // After this the normal points at a. If a is body 1, Bullet's (0, 1, 0) becomes (0, -1,
          // 0).
          cp.normal = FromBt(pt.m_normalWorldOnB) * toward;
          cp.separation = pt.getDistance();
          // Needs the solver's results, so Reconcile has to run after the step. The sum is the
          // push on a.
          e.impulse += cp.normal * pt.getAppliedImpulse();
        }
        e.contactCount = static_cast<uint8_t>(n);
      }
    } else if (p.manifolds == 0) {
      if (p.reported) {
        PhysicsEvent& e = (p.trigger ? triggerEvents : collisionEvents).emplace_back();
        e.kind = PhysicsEvent::Kind::Exit;
        e.a = p.a;
        e.b = p.b;
        e.serialA = p.serialA;
        e.serialB = p.serialB;
        e.relativeVelocity = Vector3::zero();
        e.impulse = Vector3::zero();
        e.contactCount = 0;
      }
      FreePair(index);
    }
  }
  changedPairs.clear();
}

// Collects checked references first, because a callback may add, remove or destroy components
// while the list is walked. The body's object is skipped when it is the collider's own, or its
// components would be called twice.
void PhysicsWorld::Impl::GatherReceivers(Collider& c) {
  receivers.clear();
  SceneObject& own = c.sceneObject();
  for (const auto& component : own.components()) receivers.emplace_back(component.get());
  if (RigidBody* body = c.state_->body; body && &body->sceneObject() != &own)
    for (const auto& component : body->sceneObject().components()) receivers.emplace_back(component.get());
}

void PhysicsWorld::Impl::DeliverTrigger(const PhysicsEvent& e) {
  for (int side = 0; side < 2; ++side) {
    if (!Valid(e.a, e.serialA) || !Valid(e.b, e.serialB)) return;
    Collider& self = side == 0 ? *e.a : *e.b;
    GatherReceivers(self);
    for (size_t i = 0; i < receivers.size(); ++i) {
      // The previous callback may have disabled or destroyed either collider. That ends delivery
      // for both sides, including receivers not reached yet.
      if (!Valid(e.a, e.serialA) || !Valid(e.b, e.serialB)) return;
      Component* component = receivers[i].get();
      if (!component) continue;
      Collider& other = side == 0 ? *e.b : *e.a;
      if (e.kind == PhysicsEvent::Kind::Enter)
        CallContained("OnTriggerEnter", component, [&] { component->OnTriggerEnter(other); });
      else
        CallContained("OnTriggerExit", component, [&] { component->OnTriggerExit(other); });
    }
  }
}

void PhysicsWorld::Impl::DeliverCollision(const PhysicsEvent& e) {
  for (int side = 0; side < 2; ++side) {
    if (!Valid(e.a, e.serialA) || !Valid(e.b, e.serialB)) return;
    Collider& self = side == 0 ? *e.a : *e.b;
    Collider& other = side == 0 ? *e.b : *e.a;
    // Events are stored as a sees them. For b, a relative velocity of (-2, 0, 0) becomes (2, 0,
    // 0), and the impulse and normals flip likewise.
    float sign = side == 0 ? 1.f : -1.f;
    Collision collision;
    collision.collider = &other;
    collision.rigidBody = other.state_->body;
    collision.sceneObject = other.state_->body ? &other.state_->body->sceneObject() : &other.sceneObject();
    collision.thisCollider = &self;
    collision.relativeVelocity = e.relativeVelocity * sign;
    collision.impulse = e.impulse * sign;
    collision.contactCount = e.contactCount;
    for (size_t k = 0; k < e.contactCount; ++k) {
      collision.contacts[k] = e.contacts[k];
      collision.contacts[k].normal = e.contacts[k].normal * sign;
    }
    GatherReceivers(self);
    for (size_t i = 0; i < receivers.size(); ++i) {
      if (!Valid(e.a, e.serialA) || !Valid(e.b, e.serialB)) return;
      Component* component = receivers[i].get();
      if (!component) continue;
      if (e.kind == PhysicsEvent::Kind::Enter)
        CallContained("OnCollisionEnter", component, [&] { component->OnCollisionEnter(collision); });
      else
        CallContained("OnCollisionExit", component, [&] { component->OnCollisionExit(collision); });
    }
  }
}

// Step calls this last, after poses are written back and pairs settled, so callbacks see the
// finished step. Trigger events all go out before collision events.
void PhysicsWorld::Impl::Dispatch() {
  // Indexes, not iterators: nothing below appends, but a callback may free colliders.
  for (size_t i = 0; i < triggerEvents.size(); ++i) DeliverTrigger(triggerEvents[i]);
  for (size_t i = 0; i < collisionEvents.size(); ++i) DeliverCollision(collisionEvents[i]);
  triggerEvents.clear();
  collisionEvents.clear();
}

}  // namespace engine
