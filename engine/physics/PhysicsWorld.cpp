#include "engine/physics/PhysicsWorld.h"

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>
#include <LinearMath/btPoolAllocator.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

#include "engine/physics/detail/BulletMemory.h"
#include "engine/physics/detail/PhysicsState.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"

namespace engine {

using namespace detail;

namespace {

// The newest pose version along the chain: it changes exactly when some pose on it changed.
uint64_t ChainStamp(const Transform& t) {
  uint64_t stamp = 0;
  for (const Transform* p = &t; p; p = p->parent()) stamp = std::max(stamp, p->poseVersion());
  return stamp;
}

// The newest pose version on the path from `t` up to (not including) `stop`; `reached` tells
// whether `stop` is an ancestor at all.
uint64_t PathStamp(const Transform& t, const Transform& stop, bool& reached) {
  uint64_t stamp = 0;
  for (const Transform* p = &t; p; p = p->parent()) {
    if (p == &stop) {
      reached = true;
      return stamp;
    }
    stamp = std::max(stamp, p->poseVersion());
  }
  reached = false;
  return stamp;
}

btTransform WorldPose(const Transform& t) { return btTransform(ToBt(t.rotation()), ToBt(t.position())); }

// Our drag shrinks the speed by 1 / (1 + drag * dt) per step; Bullet multiplies by (1 - d)^dt.
float DragToDamping(float drag, float dt) {
  if (!(drag > 0.f) || !(dt > 0.f)) return 0.f;
  float perStep = 1.f / (1.f + dt * drag);
  return std::clamp(1.f - std::pow(perStep, 1.f / dt), 0.f, 1.f);
}

BodySettings Capture(const RigidBody& b) {
  BodySettings s;
  s.mass = b.mass;
  s.drag = b.drag;
  s.angularDrag = b.angularDrag;
  s.useGravity = b.useGravity;
  s.isKinematic = b.isKinematic;
  s.constraints = b.constraints;
  return s;
}

inline bool SettingsChanged(const BodySettings& a, const RigidBody& b) {
  return a.mass != b.mass || a.drag != b.drag || a.angularDrag != b.angularDrag || a.useGravity != b.useGravity ||
         a.isKinematic != b.isKinematic || a.constraints != b.constraints;
}

template <class T>
void EraseValue(std::vector<T>& v, const T& value) {
  v.erase(std::remove(v.begin(), v.end(), value), v.end());
}

Vector3 Abs(Vector3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

constexpr float kMinExtent = 1e-4f;
constexpr size_t kPrefetch = 6;  // entries ahead in the per-step loops
constexpr float kBoxMargin = 0.04f;  // Bullet's default, kept inside the box's extents
constexpr size_t kCompoundTreeFrom = 8;  // solid colliders on one body above which its compound keeps a bounding tree

}  // namespace

void BodyMotion::getWorldTransform(btTransform& out) const { out = state->rb->getWorldTransform(); }
void BodyMotion::setWorldTransform(const btTransform& /*pose*/) { world->Visit(*state); }

btEmptyShape& detail::EmptyShape() {
  static btEmptyShape* shape = new btEmptyShape;  // bodies may refer to it until the very end
  return *shape;
}

// ---- PhysicsWorld ------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld& PhysicsWorld::Get() {
  Engine& engine = Engine::Current();
  if (auto* w = engine.GetSubsystem<PhysicsWorld>()) return *w;
  return engine.AddSubsystem<PhysicsWorld>();
}

Vector3 PhysicsWorld::gravity() const { return impl_->gravity; }

void PhysicsWorld::SetGravity(Vector3 gravity) {
  impl_->gravity = gravity;
  impl_->world.setGravity(ToBt(gravity));
  for (RigidBody* b : impl_->bodies) {
    impl_->ApplyDynamics(*b->state_);
    if (!b->isKinematic) b->state_->rb->activate(true);
    impl_->Visit(*b->state_);
  }
}

void PhysicsWorld::SetThreads(int threads) { impl_->dispatcher.SetThreads(threads); }
int PhysicsWorld::threads() const { return impl_->dispatcher.threads(); }

void PhysicsWorld::PhysicsStep(float dt) { impl_->Step(dt); }
void PhysicsWorld::SceneUnloading(Scene& /*scene*/) { impl_->Reset(); }
void PhysicsWorld::SceneReady(Scene& scene) {
  impl_->Prepare(scene);
}

size_t PhysicsWorld::bodyCount() const { return impl_->bodies.size(); }
size_t PhysicsWorld::colliderCount() const { return impl_->colliders.size(); }
size_t PhysicsWorld::pairCount() const { return impl_->pairByKey.size(); }
uint64_t PhysicsWorld::parallelSteps() const { return impl_->dispatcher.parallelLoops(); }

// ---- Impl: set-up ------------------------------------------------------------------------------

PhysicsWorld::Impl::Impl() {
  InstallBulletMemory();
  broadphase.getOverlappingPairCache()->setInternalGhostPairCallback(&pairCounter);
  world.setGravity(ToBt(gravity));
  // Sleeping and static objects keep their bounds; we refresh them when we move such an object.
  world.setForceUpdateAllAabbs(false);
  bodies.reserve(256);
  bodyRefs.reserve(256);
  colliders.reserve(256);
  colliderStates.reserve(256);
  pendingColliders.reserve(256);
  dirtyBodies.reserve(256);
  keptBodies.reserve(64);
  visiting.reserve(256);
  looseColliders.reserve(64);
  movedStatics.reserve(64);
  pairs.reserve(1024);
  changedPairs.reserve(1024);
  triggerEvents.reserve(256);
  collisionEvents.reserve(256);
  receivers.reserve(32);
}

PhysicsWorld::Impl::~Impl() { Reset(); }

void PhysicsWorld::Impl::Reset() {
  CallbackScope scope(*this, false);
  while (!colliders.empty()) RemoveCollider(*colliders.back());
  while (!bodies.empty()) RemoveBody(*bodies.back());
  // Parked bodies leave the Bullet world now: the next scene's world starts empty.
  btCollisionObjectArray& objects = world.getCollisionObjectArray();
  for (int i = objects.size(); i-- > 0;) {
    auto* link = static_cast<PhysicsLink*>(objects[i]->getUserPointer());
    if (link && link->body && link->body->state_ && link->body->state_->parked) Unpark(*link->body->state_);
  }
  pendingColliders.clear();
  for (BodyState* s : dirtyBodies) s->dirtyListed = false;
  dirtyBodies.clear();
  keptBodies.clear();
  movedStatics.clear();
  shapes.clear();
  preparedShapes.clear();
  preparedKeys.clear();
  hasPending = false;
  poseClockAfterWriteBack = 0;
  pairs.clear();
  freePairs.clear();
  pairByKey.Clear();
  pairByManifold.Clear();
  changedPairs.clear();
  triggerEvents.clear();
  collisionEvents.clear();
  receivers.clear();
}

// ---- Impl: registration ------------------------------------------------------------------------

[[gnu::hot]] void PhysicsWorld::Impl::AddBody(RigidBody& body) {
  if (!body.state_) body.state_ = std::make_unique<BodyState>();
  BodyState& s = *body.state_;
  if (s.index >= 0) return;
  s.link.body = &body;
  s.transform = &body.transform();
  if (!s.rb) {
    btRigidBody::btRigidBodyConstructionInfo info(1.f, nullptr, &EmptyShape(), btVector3(1.f, 1.f, 1.f));
    s.rb = std::make_unique<btRigidBody>(info);
    s.rb->setUserPointer(&s.link);
    s.rb->setFlags(s.rb->getFlags() | BT_DISABLE_WORLD_GRAVITY);
  }
  // Velocities and forces are zero already: a new body starts so, and RemoveBody leaves it so (out
  // of the world nothing moves it).
  s.applied = Capture(body);
  s.hasMovePosition = s.hasMoveRotation = s.moved = s.hasAngularAcceleration = false;
  s.motion.world = this;
  s.motion.state = &s;
  if (s.rb->getMotionState() != &s.motion) s.rb->setMotionState(&s.motion);
  s.index = static_cast<int32_t>(bodies.size());
  bodies.push_back(&body);
  bodyRefs.push_back({&s, s.transform, s.rb.get()});
  SetNested(s, HasBodyAbove(*s.transform));
  // Mass, factors and shape come with the rebuild at the next flush, which every read, force and
  // step makes first.
  MarkDirty(body);
  // Back with the solids it kept and without children, it has nothing to adopt: a collider of its
  // object placed elsewhere while it was away made it let go of them (see Place).
  if (!s.keepsSolids || s.transform->childCount() > 0) AdoptBelow(body, body.sceneObject());
}

// (Walked in place: collecting them in a list would allocate on every activation.)
[[gnu::hot]] void PhysicsWorld::Impl::AdoptBelow(RigidBody& body, const SceneObject& o) {
  if (o.everHadPhysics()) {
    for (const auto& component : o.components()) {
      const Component::PhysicsRole role = component->physicsRole();
      if (role == Component::PhysicsRole::Body) {
        auto* below = static_cast<RigidBody*>(component.get());
        if (below != &body && below->state_ && below->state_->index >= 0) {
          SetNested(*below->state_, true);
          Visit(*below->state_);
        }
      } else if (role == Component::PhysicsRole::Collider) {
        auto* c = static_cast<Collider*>(component.get());
        ColliderState* cs = c->state_.get();
        if (!cs || cs->index < 0 || !cs->placed) continue;
        if (ResolveBody(*c) != cs->body) {
          Unplace(*c);
          MarkPending(*c);
        }
      }
    }
  }
  const Transform& t = o.transform();
  for (size_t i = 0; i < t.childCount(); ++i) AdoptBelow(body, t.GetChild(i).sceneObject());
}

void PhysicsWorld::Impl::ForgetBody(BodyState& s) {
  if (s.index >= 0) RemoveBody(*s.link.body);
  Unpark(s);
  if (s.dirtyListed) {
    EraseValue(dirtyBodies, &s);
    s.dirtyListed = false;
  }
}

[[gnu::hot]] void PhysicsWorld::Impl::RemoveBody(RigidBody& body) {
  if (!body.state_ || body.state_->index < 0) return;
  BodyState& s = *body.state_;
  // Bullet reports ending contacts only while its pairs go (parking) or a trigger leaves the world:
  // a body without either, as a pooled one often is, needs no callbacks installed.
  std::optional<CallbackScope> scope;
  if ((s.inWorld && PairCounter::Count(*s.rb) > 0) || !s.triggers.empty()) scope.emplace(*this, true);
  // Solids all on the body's own object stay attached while it is parked (a pooled object's usual
  // return, its colliders switched off right after it): coming back, it takes them along as they
  // are. Any other colliders find their new place (an ancestor's body, or static) at the next flush.
  const bool keep = (s.inWorld || s.keepsSolids) && !s.solids.empty() &&
                    std::all_of(s.solids.begin(), s.solids.end(),
                                [](const Collider* c) { return c->state_->onBodyObject; });
  if (s.inWorld) Park(s);
  for (Collider* c : s.triggers) {
    ColliderState& cs = *c->state_;
    if (cs.objectInWorld) {
      world.removeCollisionObject(cs.object.get());
      cs.objectInWorld = false;
    }
  }
  if (keep) {
    for (Collider* c : s.solids) c->state_->serial++;  // their pairs ended with the park
    s.keepsSolids = true;
    // Its object going inactive takes its colliders out right after; if the object stays active
    // (only the body goes, destroyed on its own), the next flush looks whether they stay in the world.
    if (!s.keptListed && body.sceneObject().activeInHierarchy()) {
      s.keptListed = true;
      keptBodies.push_back(&s);
      hasPending = true;
    }
  } else {
    for (Collider* c : s.solids) Detach(*c);
    s.solids.clear();
    // The compound stays for reuse; the colliders' shapes may go, so the body holds none of them.
    s.rb->setCollisionShape(&EmptyShape());
    s.usesCompound = false;
    s.keepsSolids = false;
  }
  for (Collider* c : s.triggers) Detach(*c);
  s.triggers.clear();
  s.rb->setLinearVelocity(btVector3(0.f, 0.f, 0.f));
  s.rb->setAngularVelocity(btVector3(0.f, 0.f, 0.f));
  s.rb->clearForces();

  RigidBody* last = bodies.back();
  bodies[static_cast<size_t>(s.index)] = last;
  bodyRefs[static_cast<size_t>(s.index)] = bodyRefs.back();
  last->state_->index = s.index;
  bodies.pop_back();
  bodyRefs.pop_back();
  s.index = -1;
  SetNested(s, false);
  s.wroteFirst = false;
  Unvisit(s);  // only now: the pairs ending above wake their bodies, this one included
  s.dirty = false;
  s.hasMovePosition = s.hasMoveRotation = s.moved = s.hasAngularAcceleration = false;
}

[[gnu::hot]] void PhysicsWorld::Impl::AddCollider(Collider& c) {
  if (!c.state_) c.state_ = std::make_unique<ColliderState>();
  ColliderState& cs = *c.state_;
  if (cs.index >= 0) return;
  cs.link.collider = &c;
  cs.serial++;
  cs.index = static_cast<int32_t>(colliders.size());
  colliders.push_back(&c);
  colliderStates.push_back(&cs);
  if (cs.body) {
    // Kept by its parked body: back with it when the body is back too (which made the body due for
    // a rebuild, and that takes it along); on its own otherwise.
    BodyState& bs = *cs.body->state_;
    if (bs.index >= 0) return;
    ReleaseKept(bs);
  }
  MarkPending(c);
}

[[gnu::hot]] void PhysicsWorld::Impl::RemoveCollider(Collider& c) {
  if (!c.state_ || c.state_->index < 0) return;
  ColliderState& cs = *c.state_;
  // Part of a parked body that keeps it, it stays attached (and its shape with it); otherwise it
  // leaves Bullet now, the only step here that Bullet reports contacts from, within its own scope.
  const bool kept = cs.body && cs.body->state_->keepsSolids;
  if (!kept) Unplace(c);
  cs.pending = false;
  cs.serial++;
  Collider* last = colliders.back();
  colliders[static_cast<size_t>(cs.index)] = last;
  colliderStates[static_cast<size_t>(cs.index)] = colliderStates.back();
  last->state_->index = cs.index;
  colliders.pop_back();
  colliderStates.pop_back();
  cs.index = -1;
  if (!kept) cs.object.reset();
  // The shape is kept: the shared table finds it again when the collider comes back.
}

void PhysicsWorld::Impl::ForgetCollider(Collider& c) {
  if (c.state_ && c.state_->body && c.state_->body->state_->keepsSolids) ReleaseKept(*c.state_->body->state_);
  RemoveCollider(c);
}

void PhysicsWorld::Impl::Detach(Collider& c) {
  ColliderState& cs = *c.state_;
  SetLoose(c, false);
  cs.serial++;
  cs.placed = false;
  cs.onBodyObject = false;
  cs.body = nullptr;
  cs.link.owner = nullptr;
  cs.childIndex = -1;
  if (cs.index >= 0) MarkPending(c);  // placed anew (an ancestor's body, or static) at the next flush
}

void PhysicsWorld::Impl::ReleaseKept(BodyState& s) {
  if (!s.keepsSolids) return;
  s.keepsSolids = false;
  for (Collider* c : s.solids) Detach(*c);
  s.solids.clear();
  s.rb->setCollisionShape(&EmptyShape());
  s.usesCompound = false;
  if (s.index >= 0) MarkDirty(*s.link.body);
}

void PhysicsWorld::Impl::CheckKept(BodyState& s) {
  if (!s.keepsSolids) return;
  for (Collider* c : s.solids) {
    const ColliderState& cs = *c->state_;
    if (cs.index < 0 || c->shapeDesc() != cs.desc || c->isTrigger != cs.isTrigger ||
        c->transform().lossyScale() != cs.scale) {
      ReleaseKept(s);
      return;
    }
  }
  s.keepsSolids = false;
}

[[gnu::hot]] void PhysicsWorld::Impl::MarkPending(Collider& c) {
  ColliderState& cs = *c.state_;
  if (!cs.pending) {
    cs.pending = true;
    pendingColliders.emplace_back(&c);
  }
  hasPending = true;
}

[[gnu::hot, gnu::always_inline]] inline void PhysicsWorld::Impl::MarkDirty(RigidBody& body) {
  BodyState& s = *body.state_;
  if (!s.dirty) {
    s.dirty = true;
    if (!s.dirtyListed) {
      s.dirtyListed = true;
      dirtyBodies.push_back(&s);
    }
  }
  hasPending = true;
}

void PhysicsWorld::Impl::Flush() {
  // A pass may leave colliders to place (a kept body that could not take its solids back).
  while (hasPending) {
    hasPending = false;
    FlushOnce();
    hasPending = !pendingColliders.empty();
  }
}

void PhysicsWorld::Impl::FlushOnce() {
  for (BodyState* s : keptBodies) {
    s->keptListed = false;
    if (!s->keepsSolids || s->index >= 0) continue;  // back in the world: its rebuild checks them
    for (Collider* c : s->solids)
      if (c->state_->index >= 0) {  // only the body went
        ReleaseKept(*s);
        break;
      }
  }
  keptBodies.clear();
  for (size_t i = 0; i < pendingColliders.size(); ++i) {
    Collider* c = pendingColliders[i].get();
    if (!c || !c->state_) continue;
    ColliderState& cs = *c->state_;
    if (!cs.pending || cs.index < 0) continue;
    cs.pending = false;
    Place(*c);
  }
  pendingColliders.clear();
  for (size_t i = 0; i < dirtyBodies.size(); ++i) {
    BodyState& s = *dirtyBodies[i];
    s.dirtyListed = false;
    if (!s.dirty || s.index < 0) continue;
    RebuildBody(*s.link.body);
  }
  dirtyBodies.clear();
}

RigidBody* PhysicsWorld::Impl::ResolveBody(const Collider& c) const {
  for (const Transform* t = &c.transform(); t; t = t->parent())
    for (const auto& component : t->sceneObject().components())
      if (component->physicsRole() == Component::PhysicsRole::Body) {
        auto* body = static_cast<RigidBody*>(component.get());
        if (body->state_ && body->state_->index >= 0) return body;
      }
  return nullptr;
}

// ---- Impl: shapes and placement ----------------------------------------------------------------

PhysicsWorld::Impl::ShapeKey PhysicsWorld::Impl::KeyOf(const ShapeDesc& d, Vector3 scale) {
  Vector3 a = Abs(scale);
  switch (d.type) {
    case ShapeDesc::Type::Box: {
      Vector3 half = Abs(Vector3::Scale(d.size, a)) * 0.5f;
      half = Vector3::Max(half, Vector3(kMinExtent, kMinExtent, kMinExtent));
      float margin = std::min(kBoxMargin, 0.5f * std::min({half.x, half.y, half.z}));
      return {0, half.x, half.y, half.z, margin};
    }
    case ShapeDesc::Type::Sphere: {
      float r = std::max(kMinExtent, std::fabs(d.radius) * std::max({a.x, a.y, a.z}));
      return {1, r, 0.f, 0.f, 0.f};
    }
    case ShapeDesc::Type::Capsule: {
      int axis = std::clamp(d.direction, 0, 2);
      float radial = std::max(a[(axis + 1) % 3], a[(axis + 2) % 3]);
      float r = std::max(kMinExtent, std::fabs(d.radius) * radial);
      float cylinder = std::max(0.f, std::fabs(d.height) * a[axis] - 2.f * r);
      return {2 + axis, r, cylinder, 0.f, 0.f};
    }
  }
  return {1, kMinExtent, 0.f, 0.f, 0.f};
}

void PhysicsWorld::Impl::BuildShape(Collider& c) {
  ColliderState& cs = *c.state_;
  cs.scale = c.transform().lossyScale();
  cs.shape = SharedShape(KeyOf(cs.desc, cs.scale));
}

std::size_t PhysicsWorld::Impl::ManifoldsBeyondPool(int manifolds) {
  const btPoolAllocator* pool = config.getPersistentManifoldPool();
  const int free = pool ? pool->getFreeCount() : 0;
  return static_cast<std::size_t>(std::max(0, manifolds - free));
}

void PhysicsWorld::Impl::Prepare(Scene& scene) {
  int bodyCount = 0, colliderCount = 0, staticCount = 0, triggerCount = 0;
  auto hasBody = [](const Transform& from) {
    for (const Transform* t = &from; t; t = t->parent())
      for (const auto& component : t->sceneObject().components())
        if (component->physicsRole() == Component::PhysicsRole::Body) return true;
    return false;
  };
  scene.Visit([&](SceneObject& o) {
    for (const auto& component : o.components()) {
      if (component->physicsRole() == Component::PhysicsRole::Body) {
        ++bodyCount;
      } else if (component->physicsRole() == Component::PhysicsRole::Collider) {
        ++colliderCount;
        auto& c = static_cast<Collider&>(*component);
        // A body's solid collider is a child of its compound; a trigger or a collider without a
        // body gets an object of its own.
        if (!hasBody(c.transform()))
          ++staticCount;
        else if (c.isTrigger)
          ++triggerCount;
        // A scene has a handful of distinct shapes among many colliders: only a new key reaches the
        // shared table.
        const ShapeKey key = KeyOf(c.shapeDesc(), c.transform().lossyScale());
        if (std::find(preparedKeys.begin(), preparedKeys.end(), key) == preparedKeys.end()) {
          preparedKeys.push_back(key);
          preparedShapes.push_back(SharedShape(key));
        }
      }
    }
    return true;
  });
  // Room for every body and collider of the scene at once, and for a step in which each body
  // touches a few others (kContactsPerBody points, two friction rows each): beyond that a step
  // grows the arrays once, to what it used.
  constexpr int kManifoldsPerBody = 4, kContactsPerBody = 16;
  const int objects = bodyCount + colliderCount;
  world.getCollisionObjectArray().reserve(objects);
  world.getNonStaticRigidBodies().reserve(bodyCount);
  world.getSimulationIslandManager()->getUnionFind().allocate(objects);
  dispatcher.Reserve(kManifoldsPerBody * bodyCount);
  solver.Reserve(objects, kContactsPerBody * bodyCount);
  for (btDbvt& tree : broadphase.m_sets) tree.m_stkStack.reserve(1024);
  // What placing them makes with Bullet's allocator: collision objects (bodies, statics, triggers),
  // a compound shape per body, broadphase proxies and tree nodes.
  const auto bodyObjects = static_cast<std::size_t>(bodyCount),
             colliderObjects = static_cast<std::size_t>(colliderCount);
  const detail::BulletBlocks needs[] = {
      {sizeof(btRigidBody), bodyObjects},
      {sizeof(btCompoundShape), bodyObjects},
      {sizeof(btCollisionObject), static_cast<std::size_t>(staticCount)},
      {sizeof(TriggerObject), static_cast<std::size_t>(triggerCount)},
      {sizeof(btDbvtProxy), bodyObjects + colliderObjects},
      {sizeof(btDbvtNode), 2 * (bodyObjects + colliderObjects)},
      // the contact manifolds beyond the dispatcher's own pool
      {sizeof(btPersistentManifold), ManifoldsBeyondPool(kManifoldsPerBody * bodyCount)}};
  detail::PrepareBulletMemory(needs);
  const size_t pairRoom = static_cast<size_t>(kManifoldsPerBody * bodyCount + colliderCount);
  bodies.reserve(static_cast<size_t>(bodyCount));
  bodyRefs.reserve(static_cast<size_t>(bodyCount));
  visiting.reserve(static_cast<size_t>(bodyCount));
  riderWrites.reserve(static_cast<size_t>(bodyCount));
  colliders.reserve(static_cast<size_t>(colliderCount));
  colliderStates.reserve(static_cast<size_t>(colliderCount));
  pendingColliders.reserve(static_cast<size_t>(colliderCount));
  dirtyBodies.reserve(static_cast<size_t>(bodyCount));
  pairs.reserve(pairRoom);
  freePairs.reserve(pairRoom);
  changedPairs.reserve(pairRoom);
  triggerEvents.reserve(pairRoom);
  collisionEvents.reserve(pairRoom);
  GrowPairCache(pairRoom);
}

void PhysicsWorld::Impl::GrowPairCache(std::size_t room) {
  btOverlappingPairCache& cache = *broadphase.getOverlappingPairCache();
  if (static_cast<std::size_t>(cache.getOverlappingPairArray().capacity()) >= room) return;
  // Bullet's cache has no reserve: it doubles its pair array and its hash tables when a pair is
  // added beyond the array's room. Pairs of throwaway proxies (no client object, ids above any a
  // tree hands out, so none meets a real pair) are added up to `room` and dropped again; dropping
  // leaves the room.
  std::size_t k = 2;
  while (k * (k - 1) / 2 < room) ++k;
  std::vector<btBroadphaseProxy> proxies(k);
  for (std::size_t i = 0; i < k; ++i) {
    proxies[i].m_uniqueId = std::numeric_limits<int>::max() - static_cast<int>(i);
    proxies[i].m_collisionFilterGroup = proxies[i].m_collisionFilterMask = -1;
  }
  auto each = [&](auto&& f) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < k && n < room; ++i)
      for (std::size_t j = i + 1; j < k && n < room; ++j, ++n) f(proxies[i], proxies[j]);
  };
  each([&](btBroadphaseProxy& a, btBroadphaseProxy& b) { cache.addOverlappingPair(&a, &b); });
  each([&](btBroadphaseProxy& a, btBroadphaseProxy& b) { cache.removeOverlappingPair(&a, &b, &dispatcher); });
}

std::shared_ptr<btCollisionShape> PhysicsWorld::Impl::SharedShape(const ShapeKey& key) {
  auto it = shapes.find(key);
  if (it != shapes.end())
    if (auto shape = it->second.lock()) return shape;
  std::shared_ptr<btCollisionShape> shape;
  auto [type, x, y, z, margin] = key;
  switch (type) {
    case 0: {
      auto box = std::make_shared<btBoxShape>(btVector3(x, y, z));
      box->setMargin(margin);
      shape = box;
      break;
    }
    case 1: shape = std::make_shared<btSphereShape>(x); break;
    case 2: shape = std::make_shared<btCapsuleShapeX>(x, y); break;
    case 3: shape = std::make_shared<btCapsuleShape>(x, y); break;
    default: shape = std::make_shared<btCapsuleShapeZ>(x, y); break;
  }
  // Drop entries whose shapes are gone, so the table stays the size of what is in use.
  for (auto e = shapes.begin(); e != shapes.end();) e = e->second.expired() ? shapes.erase(e) : std::next(e);
  shapes[key] = shape;
  return shape;
}

void PhysicsWorld::Impl::ShapeWorldPose(const Collider& c, btTransform& out) const {
  const Transform& t = c.transform();
  out = btTransform(ToBt(t.rotation()), ToBt(t.TransformPoint(c.state_->desc.center)));
}

void PhysicsWorld::Impl::ShapeLocalPose(const Collider& c, const RigidBody& body, btTransform& out) const {
  btTransform w;
  ShapeWorldPose(c, w);
  out = WorldPose(body.transform()).inverse() * w;
}

void PhysicsWorld::Impl::Place(Collider& c) {
  ColliderState& cs = *c.state_;
  cs.desc = c.shapeDesc();
  cs.isTrigger = c.isTrigger;
  cs.material = c.material;
  BuildShape(c);
  RigidBody* body = ResolveBody(c);
  if (c.sceneObject().everHadBody() && (!body || &body->sceneObject() != &c.sceneObject())) {
    // Placed away from a parked body of its own object: that body has it to adopt when it is back.
    for (const auto& component : c.sceneObject().components())
      if (component->physicsRole() == Component::PhysicsRole::Body)
        ReleaseKept(*static_cast<RigidBody&>(*component).state_);
  }
  cs.object.reset();
  if (!body) {
    cs.object = std::make_unique<btCollisionObject>();
  } else if (cs.isTrigger) {
    auto trigger = std::make_unique<TriggerObject>();
    trigger->owner = body;
    cs.object = std::move(trigger);
  }
  if (cs.object) {
    cs.object->setUserPointer(&cs.link);
    cs.object->setCollisionShape(cs.shape.get());
  }
  if (!body) {
    PlaceStatic(c);
    return;
  }
  BodyState& bs = *body->state_;
  cs.body = body;
  cs.link.owner = body;
  cs.placed = true;
  cs.onBodyObject = &body->sceneObject() == &c.sceneObject();
  SetLoose(c, !cs.onBodyObject);
  (cs.isTrigger ? bs.triggers : bs.solids).push_back(&c);
  bool reached = false;
  cs.stamp = PathStamp(c.transform(), body->transform(), reached);
  MarkDirty(*body);
}

void PhysicsWorld::Impl::PlaceStatic(Collider& c) {
  ColliderState& cs = *c.state_;
  btCollisionObject& o = *cs.object;
  cs.body = nullptr;
  cs.link.owner = nullptr;
  cs.onBodyObject = false;
  o.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                      (cs.isTrigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
  btTransform pose;
  ShapeWorldPose(c, pose);
  o.setWorldTransform(pose);
  o.setInterpolationWorldTransform(pose);
  o.setFriction(cs.material.friction);
  o.setRestitution(cs.material.bounciness);
  world.addCollisionObject(&o, cs.isTrigger ? kGroupTriggerStatic : kGroupStatic,
                           cs.isTrigger ? kMaskTriggerStatic : kMaskStatic);
  o.forceActivationState(ISLAND_SLEEPING);  // as Bullet does for static bodies
  cs.objectInWorld = true;
  cs.placed = true;
  cs.stamp = ChainStamp(c.transform());
  SetLoose(c, true);
}

[[gnu::hot]] void PhysicsWorld::Impl::Unplace(Collider& c) {
  ColliderState& cs = *c.state_;
  if (cs.body && cs.body->state_->keepsSolids) ReleaseKept(*cs.body->state_);
  if (!cs.placed) return;
  CallbackScope scope(*this, true);
  SetLoose(c, false);
  cs.serial++;
  if (cs.objectInWorld) {
    world.removeCollisionObject(cs.object.get());
    cs.objectInWorld = false;
  }
  if (RigidBody* body = cs.body) {
    BodyState& bs = *body->state_;
    if (cs.isTrigger) {
      EraseValue(bs.triggers, &c);
    } else {
      EraseValue(bs.solids, &c);
      // The body's shape refers to this collider's shape: rebuild it now, not at the next step.
      if (bs.inWorld && bs.index >= 0)
        RebuildBody(*body);
      else
        MarkDirty(*body);
    }
  }
  cs.body = nullptr;
  cs.link.owner = nullptr;
  cs.childIndex = -1;
  cs.placed = false;
  cs.onBodyObject = false;
}

void PhysicsWorld::Impl::RebuildBody(RigidBody& body) {
  BodyState& s = *body.state_;
  CheckKept(s);
  CallbackScope scope(*this, true);
  btRigidBody& rb = *s.rb;
  if (s.inWorld) {
    // A body in play leaves and joins again (its place in Bullet's order, which the solver's
    // results depend on, stays as it always was); a parked one comes back in place below.
    world.removeRigidBody(&rb);
    s.inWorld = false;
  }
  for (Collider* t : s.triggers) {
    ColliderState& cs = *t->state_;
    if (cs.objectInWorld) {
      world.removeCollisionObject(cs.object.get());
      cs.objectInWorld = false;
    }
  }
  s.dirty = false;

  const Transform& bodyTransform = body.transform();
  btTransform pose = WorldPose(bodyTransform);
  bool direct = s.solids.size() == 1 && &s.solids[0]->sceneObject() == &body.sceneObject() &&
                s.solids[0]->state_->desc.center == Vector3::zero();
  if (s.solids.empty()) {
    rb.setCollisionShape(&EmptyShape());  // touches nothing (its group and mask are empty below)
  } else if (direct) {
    ColliderState& cs = *s.solids[0]->state_;
    cs.childIndex = -1;
    cs.local.setIdentity();
    rb.setCollisionShape(cs.shape.get());
  } else {
    // The compound is reused (a body that comes back often allocates no new one); a bounding tree
    // pays off only for many children.
    const bool tree = s.solids.size() > kCompoundTreeFrom;
    if (!s.compound || (s.compound->getDynamicAabbTree() != nullptr) != tree) {
      rb.setCollisionShape(&EmptyShape());
      s.compound = std::make_unique<btCompoundShape>(tree, static_cast<int>(s.solids.size()));
    }
    btCompoundShape& compound = *s.compound;
    while (compound.getNumChildShapes() > 0) compound.removeChildShapeByIndex(compound.getNumChildShapes() - 1);
    for (size_t i = 0; i < s.solids.size(); ++i) {
      ColliderState& cs = *s.solids[i]->state_;
      ShapeLocalPose(*s.solids[i], body, cs.local);
      compound.addChildShape(cs.local, cs.shape.get());
      cs.childIndex = static_cast<int32_t>(i);
    }
    rb.setCollisionShape(&compound);
  }
  s.usesCompound = !direct && !s.solids.empty();
  for (Collider* c : s.solids) {
    bool reached = false;
    c->state_->stamp = PathStamp(c->transform(), bodyTransform, reached);
  }

  rb.setWorldTransform(pose);
  rb.setInterpolationWorldTransform(pose);
  s.stamp = ChainStamp(bodyTransform);
  if (!s.solids.empty()) {
    const PhysicsMaterial& m = s.solids[0]->state_->material;
    rb.setFriction(m.friction);
    rb.setRestitution(m.bounciness);
  }
  const bool parked = s.parked;
  if (parked) {
    rb.forceActivationState(ACTIVE_TAG);  // simulation back on
    s.parked = false;
  }
  ApplyDynamics(s);

  const bool kinematic = s.applied.isKinematic;
  int group = kinematic ? kGroupKinematic : kGroupDynamic;
  int mask = kinematic ? kMaskKinematic : kMaskDynamic;
  if (s.solids.empty()) group = mask = 0;  // touches nothing, still moves
  if (parked)
    Refilter(rb, group, mask, false);  // still in the Bullet world: no new broadphase proxy
  else
    world.addRigidBody(&rb, group, mask);
  s.inWorld = true;
  if (!kinematic) rb.activate(true);
  Visit(s);

  for (Collider* t : s.triggers) {
    ColliderState& cs = *t->state_;
    ShapeLocalPose(*t, body, cs.local);
    bool reached = false;
    cs.stamp = PathStamp(t->transform(), bodyTransform, reached);
    btCollisionObject& o = *cs.object;
    o.setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    o.setWorldTransform(pose * cs.local);
    o.setInterpolationWorldTransform(pose * cs.local);
    world.addCollisionObject(&o, kinematic ? kGroupTriggerOnKinematic : kGroupTriggerOnDynamic, kMaskTriggerOnBody);
    o.forceActivationState(DISABLE_DEACTIVATION);
    cs.objectInWorld = true;
  }
}

namespace {
// Adds the pairs of one proxy with every leaf its bounds overlap (the pair cache applies the
// filter), as Bullet's broadphase does for a proxy that moved.
struct PairFinder : btDbvt::ICollide {
  btDbvtBroadphase& broadphase;
  btDbvtProxy* proxy;
  PairFinder(btDbvtBroadphase& b, btDbvtProxy* p) : broadphase(b), proxy(p) {}
  void Process(const btDbvtNode* leaf) override {
    auto* other = static_cast<btDbvtProxy*>(leaf->data);
    if (other != proxy) broadphase.m_paircache->addOverlappingPair(proxy, other);
  }
};
}  // namespace

void PhysicsWorld::Impl::Refilter(btCollisionObject& o, int group, int mask, bool mayHavePairs) {
  auto* proxy = static_cast<btDbvtProxy*>(o.getBroadphaseHandle());
  if (!proxy) return;
  proxy->m_collisionFilterGroup = group;
  proxy->m_collisionFilterMask = mask;
  if (mayHavePairs) DropPairs(o);
  world.updateSingleAabb(&o);
  if (group == 0 || mask == 0) return;  // meets nothing
  PairFinder finder(broadphase, proxy);
  for (btDbvt& set : broadphase.m_sets) set.collideTV(set.m_root, proxy->leaf->volume, finder);
}

namespace {
// Drops the pairs of one proxy with the leaves its bounds overlap, until it has none left.
struct PairDropper : btDbvt::ICollide {
  btDbvtBroadphase& broadphase;
  btDispatcher& dispatcher;
  btCollisionObject& object;
  btDbvtProxy* proxy;
  PairDropper(btDbvtBroadphase& b, btDispatcher& d, btCollisionObject& o)
      : broadphase(b), dispatcher(d), object(o), proxy(static_cast<btDbvtProxy*>(o.getBroadphaseHandle())) {}
  void Process(const btDbvtNode* leaf) override {
    auto* other = static_cast<btDbvtProxy*>(leaf->data);
    if (other != proxy && PairCounter::Count(object) > 0)
      broadphase.m_paircache->removeOverlappingPair(proxy, other, &dispatcher);
  }
};
}  // namespace

[[gnu::hot]] void PhysicsWorld::Impl::DropPairs(btCollisionObject& o) {
  auto* proxy = static_cast<btDbvtProxy*>(o.getBroadphaseHandle());
  if (!proxy || PairCounter::Count(o) == 0) return;
  PairDropper dropper(broadphase, dispatcher, o);
  for (btDbvt& set : broadphase.m_sets) {
    if (PairCounter::Count(o) == 0) return;
    set.collideTV(set.m_root, proxy->leaf->volume, dropper);
  }
  if (PairCounter::Count(o) > 0)
    broadphase.getOverlappingPairCache()->removeOverlappingPairsContainingProxy(proxy, &dispatcher);
}

[[gnu::hot]] void PhysicsWorld::Impl::Park(BodyState& s) {
  btRigidBody& rb = *s.rb;
  // Its pairs end (waking what rested on it) and, with an empty group and mask, no new ones start;
  // its bounds stay as they were until it comes back (Refilter then updates them).
  if (auto* proxy = rb.getBroadphaseHandle()) {
    proxy->m_collisionFilterGroup = 0;
    proxy->m_collisionFilterMask = 0;
    DropPairs(rb);
  }
  rb.forceActivationState(DISABLE_SIMULATION);
  s.inWorld = false;
  s.parked = true;
}

void PhysicsWorld::Impl::Unpark(BodyState& s) {
  if (s.keptListed) {
    EraseValue(keptBodies, &s);
    s.keptListed = false;
  }
  if (!s.parked) return;
  ReleaseKept(s);
  CallbackScope scope(*this, true);
  world.removeRigidBody(s.rb.get());
  s.parked = false;
}

void PhysicsWorld::Impl::ApplyDynamics(BodyState& s) {
  btRigidBody& rb = *s.rb;
  const BodySettings& b = s.applied;
  if (b.isKinematic) {
    rb.setMassProps(0.f, btVector3(0.f, 0.f, 0.f));
    rb.setCollisionFlags((rb.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT) &
                         ~btCollisionObject::CF_STATIC_OBJECT);
    rb.forceActivationState(DISABLE_DEACTIVATION);
  } else {
    float m = std::max(b.mass, 1e-7f);
    btVector3 inertia(m / 6.f, m / 6.f, m / 6.f);  // a unit cube, for a body without colliders
    if (!s.solids.empty()) rb.getCollisionShape()->calculateLocalInertia(m, inertia);
    rb.setMassProps(m, inertia);
    rb.setCollisionFlags(rb.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
    if (rb.getActivationState() == DISABLE_DEACTIVATION) rb.forceActivationState(ACTIVE_TAG);
  }
  auto freeAxis = [&](RigidBodyConstraints flag) { return HasFlag(b.constraints, flag) ? 0.f : 1.f; };
  rb.setLinearFactor(btVector3(freeAxis(RigidBodyConstraints::FreezePositionX),
                               freeAxis(RigidBodyConstraints::FreezePositionY),
                               freeAxis(RigidBodyConstraints::FreezePositionZ)));
  rb.setAngularFactor(btVector3(freeAxis(RigidBodyConstraints::FreezeRotationX),
                                freeAxis(RigidBodyConstraints::FreezeRotationY),
                                freeAxis(RigidBodyConstraints::FreezeRotationZ)));
  rb.setGravity(b.useGravity && !b.isKinematic ? ToBt(gravity) : btVector3(0.f, 0.f, 0.f));
  rb.setDamping(DragToDamping(b.drag, dt), DragToDamping(b.angularDrag, dt));
  rb.updateInertiaTensor();
}

void PhysicsWorld::Impl::ApplySettingsIfChanged(BodyState& s, RigidBody& body) {
  if (!SettingsChanged(s.applied, body)) return;
  BodySettings now = Capture(body);
  bool roleChanged = now.isKinematic != s.applied.isKinematic;
  s.applied = now;
  if (roleChanged) {
    // Either way the body starts still: a kinematic one until moved, a released one under gravity.
    s.rb->setLinearVelocity(btVector3(0.f, 0.f, 0.f));
    s.rb->setAngularVelocity(btVector3(0.f, 0.f, 0.f));
    s.rb->clearForces();
    s.hasAngularAcceleration = false;
    if (s.inWorld)
      RebuildBody(body);  // new broadphase group, mass and activation
    else {
      ApplyDynamics(s);
      MarkDirty(body);
    }
    return;
  }
  ApplyDynamics(s);
  if (!now.isKinematic) s.rb->activate(true);
  Visit(s);
}

// ---- Impl: the step ----------------------------------------------------------------------------

void PhysicsWorld::Impl::Step(float stepDt) {
  if (bodies.empty() && colliders.empty() && !hasPending) {
    // Nothing to simulate; pairs ended by removals die silently.
    if (!changedPairs.empty()) Reconcile();
    return;
  }
  if (stepDt != dt && stepDt > 0.f) {
    dt = stepDt;
    for (RigidBody* b : bodies) ApplyDynamics(*b->state_);
  }
  SyncBefore();
  {
    CallbackScope scope(*this, false);
    ProfileScope bullet(Engine::Current().frameProfile(), FramePhase::Bullet);
    world.stepSimulation(stepDt, 0, stepDt);  // exactly one step of stepDt
  }
  for (Ref<Collider>& ref : movedStatics)
    if (Collider* c = ref.get(); c && c->state_->objectInWorld && !c->state_->body)
      c->state_->object->forceActivationState(ISLAND_SLEEPING);
  movedStatics.clear();
  WriteBack();
  Reconcile();
  Dispatch();
}

[[gnu::hot]] void PhysicsWorld::Impl::Visit(BodyState& s) {
  if (s.visitSlot >= 0 || s.index < 0) return;
  s.visitSlot = static_cast<int32_t>(visiting.size());
  visiting.push_back(&s);
}

[[gnu::hot]] void PhysicsWorld::Impl::Unvisit(BodyState& s) {
  if (s.visitSlot < 0) return;
  BodyState* last = visiting.back();
  visiting[static_cast<size_t>(s.visitSlot)] = last;
  last->visitSlot = s.visitSlot;
  visiting.pop_back();
  s.visitSlot = -1;
}

[[gnu::hot]] void PhysicsWorld::Impl::SetLoose(Collider& c, bool loose) {
  ColliderState& cs = *c.state_;
  if (loose == (cs.looseSlot >= 0)) return;
  if (loose) {
    cs.looseSlot = static_cast<int32_t>(looseColliders.size());
    looseColliders.push_back(&c);
    return;
  }
  Collider* last = looseColliders.back();
  looseColliders[static_cast<size_t>(cs.looseSlot)] = last;
  last->state_->looseSlot = cs.looseSlot;
  looseColliders.pop_back();
  cs.looseSlot = -1;
}

[[gnu::hot]] bool PhysicsWorld::Impl::HasBodyAbove(const Transform& t) const {
  for (const Transform* p = t.parent(); p; p = p->parent()) {
    if (!p->sceneObject().everHadBody()) continue;
    for (const auto& component : p->sceneObject().components())
      if (component->physicsRole() == Component::PhysicsRole::Body) {
        auto* body = static_cast<RigidBody*>(component.get());
        if (body->state_ && body->state_->index >= 0) return true;
      }
  }
  return false;
}

void PhysicsWorld::Impl::SyncBefore() {
  Flush();
  // Only game code moves poses between our write-back and this point: while the clock stands
  // still, no body was teleported and no loose collider moved.
  const bool posesMoved = Transform::poseClock() != poseClockAfterWriteBack;
  if (posesMoved) {
    for (size_t i = 0; i < bodies.size(); ++i) {
      if (i + kPrefetch < bodies.size()) {
        __builtin_prefetch(bodyRefs[i + kPrefetch].state);
        __builtin_prefetch(bodyRefs[i + kPrefetch].transform);
      }
      BodyState& s = *bodyRefs[i].state;
      if (s.visitSlot < 0 && ChainStamp(*bodyRefs[i].transform) != s.stamp) Visit(s);
    }
  }
  // Indexes: a visit may list more bodies (a rebuild wakes what rested on it); they are visited too.
  for (size_t i = 0; i < visiting.size(); ++i) {
    if (i + kPrefetch < visiting.size()) __builtin_prefetch(visiting[i + kPrefetch]);
    VisitBody(*visiting[i], posesMoved);
  }
  // A check may take a loose collider out of the list (its slot then holds the last one).
  for (size_t i = 0; i < looseColliders.size();) {
    Collider* c = looseColliders[i];
    CheckCollider(*c, posesMoved);
    if (i < looseColliders.size() && looseColliders[i] == c) ++i;
  }
  Flush();
}

void PhysicsWorld::Impl::VisitBody(BodyState& s, bool posesMoved) {
  RigidBody& body = *s.link.body;
  if (SettingsChanged(s.applied, body)) ApplySettingsIfChanged(s, body);
  btRigidBody& rb = *s.rb;
  const Transform& t = *s.transform;
  const uint64_t stamp = posesMoved || s.nested ? ChainStamp(t) : s.stamp;
  if (stamp != s.stamp) {
    // Moved from outside: a teleport. A changed world scale rebuilds the shapes.
    s.stamp = stamp;
    SetNested(s, HasBodyAbove(t));  // it may have been parented anew
    bool rescaled = false;
    for (auto* list : {&s.solids, &s.triggers})
      for (Collider* c : *list)
        if (c->transform().lossyScale() != c->state_->scale) rescaled = true;
    if (rescaled) {
      std::vector<Collider*> attached(s.solids);
      attached.insert(attached.end(), s.triggers.begin(), s.triggers.end());
      for (Collider* c : attached) {
        Unplace(*c);
        MarkPending(*c);
      }
    }
    btTransform pose = WorldPose(t);
    rb.setWorldTransform(pose);
    rb.setInterpolationWorldTransform(pose);
    rb.updateInertiaTensor();
    if (!s.applied.isKinematic) rb.activate(true);
  }
  if (s.hasMovePosition || s.hasMoveRotation) {
    btTransform target = rb.getWorldTransform();
    if (s.hasMovePosition) target.setOrigin(ToBt(s.movePosition));
    if (s.hasMoveRotation) target.setRotation(ToBt(s.moveRotation.normalized()));
    rb.setWorldTransform(target);
    if (s.applied.isKinematic) {
      s.moved = true;  // Bullet derives the step's velocity from the previous pose
    } else {
      rb.setInterpolationWorldTransform(target);
      rb.activate(true);
    }
    rb.updateInertiaTensor();
    s.hasMovePosition = s.hasMoveRotation = false;
  }
  if (s.hasAngularAcceleration) {
    rb.setAngularVelocity(rb.getAngularVelocity() + ToBt(s.angularAcceleration * dt) * rb.getAngularFactor());
    s.angularAcceleration = Vector3::zero();
    s.hasAngularAcceleration = false;
    rb.activate(true);
  }
  // Triggers on the body follow it (placements below set their own poses when rebuilt).
  if (!s.triggers.empty() && s.inWorld) {
    const btTransform& pose = rb.getWorldTransform();
    for (Collider* trigger : s.triggers) {
      ColliderState& cs = *trigger->state_;
      if (cs.objectInWorld) cs.object->setWorldTransform(pose * cs.local);
    }
  }
  // Its colliders on its own object (the others are loose). A check that takes one out of its
  // place removes it from the list in place.
  for (auto* list : {&s.solids, &s.triggers})
    for (size_t k = 0; k < list->size();) {
      Collider* c = (*list)[k];
      if (c->state_->onBodyObject) CheckCollider(*c, posesMoved);
      if (k < list->size() && (*list)[k] == c) ++k;
    }
}

void PhysicsWorld::Impl::CheckCollider(Collider& c, bool posesMoved) {
  ColliderState& cs = *c.state_;
  if (!cs.placed) return;
  if (c.shapeDesc() != cs.desc || c.isTrigger != cs.isTrigger) {
    Unplace(c);
    MarkPending(c);
    return;
  }
  if (!(c.material == cs.material)) {
    cs.material = c.material;
    btCollisionObject* target = cs.object && !cs.isTrigger ? cs.object.get() : nullptr;
    if (cs.body && !cs.body->state_->solids.empty() && cs.body->state_->solids[0] == &c)
      target = cs.body->state_->rb.get();
    if (target) {
      target->setFriction(cs.material.friction);
      target->setRestitution(cs.material.bounciness);
    }
  }
  // On its body's object it moves with the body; otherwise only game code can have moved it
  // (a write-back moves a body with all it carries).
  if (cs.onBodyObject || !posesMoved) return;
  if (!cs.body) {
    uint64_t stamp = ChainStamp(c.transform());
    if (stamp == cs.stamp) return;
    cs.stamp = stamp;
    if (ResolveBody(c) || c.transform().lossyScale() != cs.scale) {
      Unplace(c);
      MarkPending(c);
      return;
    }
    btTransform pose;
    ShapeWorldPose(c, pose);
    cs.object->setWorldTransform(pose);
    cs.object->setInterpolationWorldTransform(pose);
    world.updateSingleAabb(cs.object.get());
    cs.object->forceActivationState(ACTIVE_TAG);
    movedStatics.emplace_back(&c);
  } else {
    bool reached = false;
    uint64_t stamp = PathStamp(c.transform(), cs.body->transform(), reached);
    if (reached && stamp == cs.stamp) return;
    cs.stamp = stamp;
    if (!reached || ResolveBody(c) != cs.body || c.transform().lossyScale() != cs.scale) {
      Unplace(c);
      MarkPending(c);
      return;
    }
    BodyState& bs = *cs.body->state_;
    ShapeLocalPose(c, *cs.body, cs.local);
    if (!cs.isTrigger && bs.usesCompound && cs.childIndex >= 0) {
      bs.compound->updateChildTransform(cs.childIndex, cs.local);
      if (bs.inWorld) world.updateSingleAabb(bs.rb.get());
    }
  }
}

void PhysicsWorld::Impl::SetNested(BodyState& s, bool nested) {
  if (s.nested == nested) return;
  s.nested = nested;
  nestedBodies += nested ? 1 : -1;
}

bool PhysicsWorld::Impl::TakeWrite(BodyState& s) {
  if (!s.inWorld) return false;
  if (!s.applied.isKinematic) return s.rb->isActive();
  const bool moved = s.moved;
  s.moved = false;
  return moved;
}

void PhysicsWorld::Impl::WritePose(BodyState& s) {
  const btTransform& pose = s.rb->getWorldTransform();
  Transform& t = *s.transform;
  t.SetPositionAndRotation(FromBt(pose.getOrigin()), FromBt(pose.getRotation()));
  s.stamp = t.poseVersion();  // our own write is not a move from outside
}

// A body riding on another is written as a pose under its carrier: written after the carrier's own
// write, it would undo the move the carrier just gave it. So riders go first, the deepest first
// (a rider on a rider keeps both moves), and the carriers' writes then take them along, which the
// riders' next visits pick up.
void PhysicsWorld::Impl::WriteRidersFirst() {
  riderWrites.clear();
  for (BodyState* s : visiting) {
    if (!s->nested || !TakeWrite(*s)) continue;
    int depth = 0;
    for (const Transform* t = s->transform->parent(); t; t = t->parent()) ++depth;
    riderWrites.emplace_back(depth, s);
  }
  std::sort(riderWrites.begin(), riderWrites.end(),
            [](const auto& a, const auto& b) { return a.first > b.first; });
  for (const auto& [depth, s] : riderWrites) {
    WritePose(*s);
    s->wroteFirst = true;
  }
}

void PhysicsWorld::Impl::WriteBack() {
  if (nestedBodies > 0) WriteRidersFirst();
  // The visited bodies are a superset of the awake ones: Bullet reported every body it simulated.
  // A dropped entry's slot takes the last one, so the index stays.
  for (size_t i = 0; i < visiting.size();) {
    if (i + kPrefetch < visiting.size()) __builtin_prefetch(visiting[i + kPrefetch]);
    BodyState& s = *visiting[i];
    bool write = false;
    if (s.wroteFirst) {
      s.wroteFirst = false;
      write = true;
    } else if (TakeWrite(s)) {
      write = true;
      WritePose(s);
    }
    // Awake bodies stay (Bullet may keep them moving), kinematic ones too (they never sleep, and a
    // release must be noticed), and so do bodies riding on another one.
    const bool stay = s.inWorld && (write || s.applied.isKinematic || s.nested);
    if (stay) {
      ++i;
    } else {
      Unvisit(s);
    }
  }
  poseClockAfterWriteBack = Transform::poseClock();
}

}  // namespace engine
