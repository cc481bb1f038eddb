#pragma once
// Internal to the physics layer: the Bullet side of bodies and colliders, and the world's
// bookkeeping. Only engine/physics sources include this (it pulls in Bullet).
//
// Collision objects in Bullet and what they stand for (their user pointer is a PhysicsLink):
// - a RigidBody: one btRigidBody whose shape is its single solid collider's shape (when that sits
//   on the body's own object with no offset) or a compound of all its solid colliders;
// - a static collider (no body): its own btCollisionObject;
// - a trigger: its own object, static or following its body (never colliding with that body).
// Which pairs Bullet may even consider is encoded in broadphase groups and masks (see kMask*).

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/detail/PairDispatcher.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/core/FlatMap.h"

namespace engine::detail {

inline btVector3 ToBt(Vector3 v) { return {v.x, v.y, v.z}; }
inline Vector3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion ToBt(Quaternion q) { return {q.x, q.y, q.z, q.w}; }
inline Quaternion FromBt(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }

// Broadphase groups: one bit per kind of collision object.
enum : int {
  kGroupDynamic = 1 << 6,
  kGroupKinematic = 1 << 7,
  kGroupStatic = 1 << 8,
  kGroupTriggerOnDynamic = 1 << 9,
  kGroupTriggerOnKinematic = 1 << 10,
  kGroupTriggerStatic = 1 << 11,
  kGroupAll = kGroupDynamic | kGroupKinematic | kGroupStatic | kGroupTriggerOnDynamic | kGroupTriggerOnKinematic |
              kGroupTriggerStatic,
};
// Masks: solids meet when one is dynamic; a trigger meets anything when either side has a body.
// (The relation is symmetric, so Bullet's two-way group/mask test expresses it exactly.)
enum : int {
  kMaskDynamic = kGroupAll,
  kMaskKinematic = kGroupDynamic | kGroupTriggerOnDynamic | kGroupTriggerOnKinematic | kGroupTriggerStatic,
  kMaskStatic = kGroupDynamic | kGroupTriggerOnDynamic | kGroupTriggerOnKinematic,
  kMaskTriggerOnBody = kGroupAll,
  kMaskTriggerStatic = kGroupDynamic | kGroupKinematic | kGroupTriggerOnDynamic | kGroupTriggerOnKinematic,
};

// The shape of a body without solid colliders, and of parked bodies (one per process, never freed).
btEmptyShape& EmptyShape();

struct PhysicsLink {
  RigidBody* body = nullptr;     // set on a body's btRigidBody
  Collider* collider = nullptr;  // set on a collider's own object
  RigidBody* owner = nullptr;    // a collider's own object: the body it follows (trigger on a body)
};

// A trigger that moves with a body and never meets that body's own colliders.
class TriggerObject final : public btCollisionObject {
 public:
  TriggerObject() { m_checkCollideWith = 1; }
  RigidBody* owner = nullptr;
  bool checkCollideWithOverride(const btCollisionObject* other) const override {
    auto* link = static_cast<const PhysicsLink*>(other->getUserPointer());
    if (!link) return true;
    return (link->body ? link->body : link->owner) != owner;
  }
};

struct ColliderState {
  PhysicsLink link;
  // As built:
  ShapeDesc desc;
  bool isTrigger = false;
  PhysicsMaterial material;
  Vector3 scale = Vector3::one();

  std::shared_ptr<btCollisionShape> shape;     // shared by colliders of the same geometry
  std::unique_ptr<btCollisionObject> object;  // static collider or trigger
  RigidBody* body = nullptr;                  // the body it is part of, once placed
  btTransform local = btTransform::getIdentity();  // shape pose relative to the body
  uint64_t stamp = 0;       // pose stamp at the last sync (chain, or path up to the body)
  uint32_t serial = 1;      // changes whenever the collider leaves its place: old pairs die
  int32_t index = -1;       // in Impl::colliders; -1: not in the world
  int32_t childIndex = -1;  // in the body's compound
  int32_t looseSlot = -1;   // in Impl::looseColliders; -1: not listed there
  bool placed = false;      // present in Bullet (own object, or part of its body's shape)
  bool onBodyObject = false;  // placed on a body that sits on the collider's own object
  bool pending = false;     // listed in Impl::pendingColliders
  bool objectInWorld = false;
};

struct BodySettings {
  float mass = 1.f;
  float drag = 0.f;
  float angularDrag = 0.05f;
  bool useGravity = true;
  bool isKinematic = false;
  RigidBodyConstraints constraints = RigidBodyConstraints::None;
  bool operator==(const BodySettings&) const = default;
};

struct BodyState;

// Bullet reports every dynamic body it simulated through its motion state at the end of the step
// (and only those): that is how bodies it woke, by a collision with an awake one, join the bodies
// the world visits. The pose handed in is not used; the body's own world transform is read back.
struct BodyMotion final : public btMotionState {
  PhysicsWorld::Impl* world = nullptr;
  BodyState* state = nullptr;
  // Bullet asks for it when the state is attached and for kinematic bodies before each step: the
  // body's own pose, so that nothing changes.
  void getWorldTransform(btTransform& out) const override;
  void setWorldTransform(const btTransform& pose) override;
};

struct BodyState {
  PhysicsLink link;
  BodySettings applied;
  Transform* transform = nullptr;
  std::unique_ptr<btRigidBody> rb;
  std::unique_ptr<btCompoundShape> compound;
  bool usesCompound = true;
  std::vector<Collider*> solids;
  std::vector<Collider*> triggers;
  BodyMotion motion;
  uint64_t stamp = 0;  // pose stamp of the transform chain at the last sync
  int32_t index = -1;  // in Impl::bodies; -1: not in the world
  int32_t visitSlot = -1;  // in Impl::visiting; -1: asleep and unchanged, so not visited
  // Some ancestor carries a body: that body's write-back moves this one, so it is visited every
  // step. Worked out when it joins (or a body joins above it) and whenever it is moved from
  // outside; it may stay set after the body above has left, which only costs the visits.
  bool nested = false;
  bool wroteFirst = false;  // its pose went back in this write-back's first pass (see WriteBack)
  bool inWorld = false;  // in the Bullet world and simulated
  // In the Bullet world but switched off (its object is inactive): simulation disabled, empty
  // broadphase group and mask, the empty shape. Coming back changes it in place, so a pooled body's
  // return and hand-out add no broadphase proxy and allocate nothing.
  bool parked = false;
  // Parked with its solids still attached (all on its own object, as a pooled bag's): its shape is
  // still theirs, and coming back with them unchanged skips taking them off and placing them anew.
  // Cleared at the next rebuild, or whenever one of them goes elsewhere (see ReleaseKept).
  bool keepsSolids = false;
  bool keptListed = false;   // listed in Impl::keptBodies
  bool dirty = false;        // the shape must be rebuilt
  bool dirtyListed = false;  // listed in Impl::dirtyBodies (until the next flush)
  bool hasMovePosition = false;
  bool hasMoveRotation = false;
  bool moved = false;  // a kinematic move was applied in this step: write the pose back
  Vector3 movePosition;
  Quaternion moveRotation;
  Vector3 angularAcceleration;  // pending ForceMode::Acceleration torque, rad/s^2
  bool hasAngularAcceleration = false;
};

struct PairRecord {
  Ref<Collider> a, b;  // a: the trigger side, or the collider with the lower instance id
  uint32_t serialA = 0, serialB = 0;
  uint64_t key = 0;
  int32_t manifolds = 0;  // live Bullet manifolds with contact points
  bool live = false;
  bool reported = false;  // enter was delivered
  bool queued = false;    // listed in Impl::changedPairs
  bool trigger = false;
  const btPersistentManifold* manifold = nullptr;  // a live one, for contact details
  bool manifoldAIsBody0 = true;
  Vector3 relativeVelocity;  // b's velocity minus a's when they met
};

struct PhysicsEvent {
  enum class Kind : uint8_t { Enter, Exit };
  Kind kind = Kind::Enter;
  Ref<Collider> a, b;
  uint32_t serialA = 0, serialB = 0;
  Vector3 relativeVelocity;  // b minus a
  Vector3 impulse;           // on a
  std::array<ContactPoint, 4> contacts{};  // normals toward a
  uint8_t contactCount = 0;
};

// Keeps, on every collision object, the number of broadphase pairs it is in (in its user index 3,
// which Bullet starts at -1 and nothing else here uses): the pair cache calls it for each pair it
// actually adds or drops, so a body can end its own pairs without walking everyone's.
struct PairCounter : btOverlappingPairCallback {
  static int Count(const btCollisionObject& o) { return o.getUserIndex3() > 0 ? o.getUserIndex3() : 0; }
  static void Add(btBroadphaseProxy* p, int d) {
    auto* o = static_cast<btCollisionObject*>(p->m_clientObject);
    if (o) o->setUserIndex3(std::max(0, Count(*o) + d));
  }
  btBroadphasePair* addOverlappingPair(btBroadphaseProxy* p0, btBroadphaseProxy* p1) override {
    Add(p0, 1);
    Add(p1, 1);
    return nullptr;
  }
  void* removeOverlappingPair(btBroadphaseProxy* p0, btBroadphaseProxy* p1, btDispatcher*) override {
    Add(p0, -1);
    Add(p1, -1);
    return nullptr;
  }
  void removeOverlappingPairsContainingProxy(btBroadphaseProxy*, btDispatcher*) override {}
};

}  // namespace engine::detail

namespace engine {

struct PhysicsWorld::Impl {
  Impl();
  ~Impl();

  // ---- registration (from the components' hooks) ----
  void AddBody(RigidBody& body);
  void RemoveBody(RigidBody& body);
  // A body being destroyed: out of the world and of every list.
  void ForgetBody(detail::BodyState& s);
  // Colliders below `o` (it included) that belonged elsewhere now belong to `body`, and bodies
  // below ride on it.
  void AdoptBelow(RigidBody& body, const SceneObject& o);
  void AddCollider(Collider& collider);
  void RemoveCollider(Collider& collider);
  // Places pending colliders and rebuilds dirty bodies.
  void Flush();
  void FlushOnce();
  // Applies tuning changes of a body now.
  void ApplySettingsIfChanged(detail::BodyState& s, RigidBody& body);

  // ---- step ----
  void Step(float dt);
  void Reset();

  // ---- internals ----
  void MarkPending(Collider& c);
  void MarkDirty(RigidBody& body);
  void Place(Collider& c);
  void Unplace(Collider& c);
  void RebuildBody(RigidBody& body);
  // Changes the broadphase filter of an object already in the world, drops its pairs (their
  // algorithms may refer to its old shape) and finds its overlaps anew under the new filter.
  // New broadphase group and mask for an object in the world, bounds updated and pairs found again.
  // mayHavePairs false: it has none to drop (a parked body, whose empty mask let none start).
  void Refilter(btCollisionObject& o, int group, int mask, bool mayHavePairs);
  void Park(detail::BodyState& s);
  // Ends every broadphase pair of an object still in the world: those with the leaves its bounds
  // overlap first, and a walk of the whole pair cache only if some pair (one whose bounds parted
  // since the broadphase last checked) is left.
  void DropPairs(btCollisionObject& o);
  void Unpark(detail::BodyState& s);  // out of the Bullet world for good (destruction, reset)
  // A collider lets go of the body it was part of; one still in the world is placed anew.
  void Detach(Collider& c);
  // A parked body lets go of the solids it kept: those still in the world are placed anew.
  void ReleaseKept(detail::BodyState& s);
  // At a kept body's rebuild: its solids come back with it only if all are back and unchanged.
  void CheckKept(detail::BodyState& s);
  // A collider going away for good lets go of the parked body that kept it.
  void ForgetCollider(Collider& c);
  void ApplyDynamics(detail::BodyState& s);
  void SyncBefore();
  void WriteBack();
  // Whether the body's pose goes back to its transform after this step (a kinematic move is used up).
  static bool TakeWrite(detail::BodyState& s);
  static void WritePose(detail::BodyState& s);
  void WriteRidersFirst();
  void SetNested(detail::BodyState& s, bool nested);
  // The awake-or-changed bodies: the only ones the step visits. A body joins when it is added,
  // rebuilt, woken or changed by us, moved from outside, or reported by Bullet as simulated; it
  // leaves at the write-back once it is asleep (or kinematic and not moved) and unchanged.
  void Visit(detail::BodyState& s);
  void Unvisit(detail::BodyState& s);
  void VisitBody(detail::BodyState& s, bool posesMoved);
  // Colliders not on their body's own object (static ones, and those on a body's children): their
  // poses are checked on their own. Colliders on a body's object are checked with the body.
  void SetLoose(Collider& c, bool loose);
  // Pushes tuning and pose changes of one placed collider.
  void CheckCollider(Collider& c, bool posesMoved);
  bool HasBodyAbove(const Transform& t) const;
  RigidBody* ResolveBody(const Collider& c) const;
  void ShapeWorldPose(const Collider& c, btTransform& out) const;
  void ShapeLocalPose(const Collider& c, const RigidBody& body, btTransform& out) const;
  void BuildShape(Collider& c);
  void PlaceStatic(Collider& c);

  // Contacts (from Bullet's manifold callbacks, inside a CallbackScope).
  void ManifoldStarted(const btPersistentManifold* m);
  // The same with the child indexes of its first point given (-1: none), for one kept from a
  // parallel narrow phase (see PairDispatcher.h).
  void ManifoldStarted(const btPersistentManifold* m, int index0, int index1);
  void ManifoldEnded(const btPersistentManifold* m);
  Collider* ColliderOf(const btCollisionObject* o, int childIndex) const;
  void QueuePair(uint32_t index);
  void FreePair(uint32_t index);
  void Reconcile();
  void Dispatch();
  void DeliverTrigger(const detail::PhysicsEvent& e);
  void DeliverCollision(const detail::PhysicsEvent& e);
  bool Valid(const Ref<Collider>& c, uint32_t serial) const;
  void GatherReceivers(Collider& c);

  // Bullet's solver with its per-step pools reservable (they only grow, to the most a step used).
  struct Solver : btSequentialImpulseConstraintSolver {
    void Reserve(int bodies, int contacts) {
      m_tmpSolverBodyPool.reserve(bodies);
      m_tmpSolverContactConstraintPool.reserve(contacts);
      m_tmpSolverContactFrictionConstraintPool.reserve(2 * contacts);
      m_tmpSolverContactRollingFrictionConstraintPool.reserve(contacts);
      m_orderTmpConstraintPool.reserve(contacts);
      m_orderFrictionConstraintPool.reserve(2 * contacts);
    }
  };
  btDefaultCollisionConfiguration config;
  detail::PairDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  detail::PairCounter pairCounter;  // installed on the broadphase's pair cache
  Solver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};

  Vector3 gravity{0.f, -9.81f, 0.f};
  float dt = 0.02f;  // the step the drag conversion was made for

  // Dense and parallel to `bodies` / `colliders`: what the per-step loops touch, so that they can
  // prefetch a few entries ahead instead of chasing pointers.
  struct BodyRefs {
    detail::BodyState* state;
    Transform* transform;
    btRigidBody* rb;
  };
  std::vector<RigidBody*> bodies;
  std::vector<BodyRefs> bodyRefs;
  std::vector<detail::BodyState*> visiting;  // see Visit
  int nestedBodies = 0;  // bodies in the world with `nested` set
  std::vector<std::pair<int, detail::BodyState*>> riderWrites;  // WriteRidersFirst's, by depth
  std::vector<Collider*> looseColliders;     // see SetLoose
  std::vector<Collider*> colliders;
  std::vector<detail::ColliderState*> colliderStates;
  std::vector<Ref<Collider>> pendingColliders;
  std::vector<detail::BodyState*> dirtyBodies;  // a body leaves it before it is destroyed
  // Bodies parked with their solids since the last flush while their object stayed active: a solid
  // still in the world while its body is out (only the body went) is placed on its own
  // there. A body leaves the list before it is destroyed.
  std::vector<detail::BodyState*> keptBodies;
  std::vector<Ref<Collider>> movedStatics;  // awake for one step, so sleeping neighbours are tested
  // Identical geometry shares one Bullet shape: (type, extents, margin) -> shape.
  using ShapeKey = std::tuple<int, float, float, float, float>;
  std::map<ShapeKey, std::weak_ptr<btCollisionShape>> shapes;
  std::shared_ptr<btCollisionShape> SharedShape(const ShapeKey& key);
  static ShapeKey KeyOf(const ShapeDesc& desc, Vector3 scale);
  // Shapes built at the scene's load for its colliders (inactive ones too), held until it unloads
  // so that a collider placed in play finds its shape made.
  std::vector<std::shared_ptr<btCollisionShape>> preparedShapes;
  std::vector<ShapeKey> preparedKeys;  // parallel to preparedShapes
  void Prepare(Scene& scene);
  std::size_t ManifoldsBeyondPool(int manifolds);
  // Room in the broadphase's pair cache for `room` pairs, made now rather than by a step.
  void GrowPairCache(std::size_t room);
  bool hasPending = false;
  // Transform::poseClock() right after the last write-back: while it has not moved, no pose was
  // changed from outside, and the step skips looking for teleported bodies and moved colliders.
  uint64_t poseClockAfterWriteBack = 0;

  std::vector<detail::PairRecord> pairs;
  std::vector<uint32_t> freePairs;
  FlatMap pairByKey;
  FlatMap pairByManifold;
  std::vector<uint32_t> changedPairs;
  std::vector<detail::PhysicsEvent> triggerEvents;
  std::vector<detail::PhysicsEvent> collisionEvents;
  std::vector<Ref<Component>> receivers;  // scratch for one delivery
  bool waking = false;  // manifolds ending now wake their bodies (something left the world)
};

}  // namespace engine

namespace engine::detail {

// While one lives, Bullet's manifold callbacks report to `impl` (they are process-wide globals, so
// they are installed only around our own calls into Bullet). Scopes nest.
class CallbackScope {
 public:
  CallbackScope(PhysicsWorld::Impl& impl, bool waking);
  ~CallbackScope();
  CallbackScope(const CallbackScope&) = delete;
  CallbackScope& operator=(const CallbackScope&) = delete;

 private:
  PhysicsWorld::Impl* previous_;
  ContactStartedCallback previousStarted_;
  ContactEndedCallback previousEnded_;
  bool previousWaking_;
};

}  // namespace engine::detail
