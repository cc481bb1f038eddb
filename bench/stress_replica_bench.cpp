// The stress hall of `beltway --bench` against a raw Bullet replica of it: what the engine's physics
// costs over the physical floor, on the machine it runs on.
//
// The hall is the game scene on its first level with N bags added (bench/StressHall.h, the layout
// `beltway --bench` uses), stepped by the engine in frames of exactly one physics step (0.02 s).
// The replica is a plain Bullet world built from that hall as it stands once the bags are added:
// every enabled collider of an active object becomes a Bullet shape of the same kind, size and
// margin at the same pose, with the same friction and bounciness; every body the same mass,
// damping, axis locks, start velocity and kinematic flag; triggers are objects without contact
// response (those on a body follow it, and ignore it, as Bullet's ignore list does); the pairs
// Bullet may consider are the engine's (one side dynamic, or a trigger meeting a body); the belt's
// kinematic body moves by the belt's speed every step through its motion state, as a Bullet
// program moves a kinematic body. The one reaction of the game that changes the physics is kept: a
// bag that touches the black floor at the belt's end loses its collider and falls out of the hall
// (here: its body stays simulated but meets nothing, found by a walk of the contact manifolds after
// the step). Nothing of the engine is around its step: no poses synchronised, no pairs tracked, no
// callbacks.
//
// The two run in one process, their steps alternating (which goes first flips every step), so a
// change in machine load hits both alike. Per N: kWarmUp steps untimed (the bags land; Bullet's
// arrays grow), then kSteps timed.
//
//   Hall/N   counters: hall_us (the hall's physics per step: the engine's pass plus Bullet's step
//            inside it), hall_bullet_us (Bullet's step inside it), replica_us (the replica's
//            step), hall_over_replica; all medians of the timed steps.
//
//   Threads/N  the hall alone, its steps alternating between one thread and kThreads
//            (PhysicsWorld::SetThreads; the outcome is the same either way, so the alternation
//            changes nothing in the hall): one_thread_us, threads_us (its physics per step, medians)
//            and speedup (their ratio).
//
// The summary at the end prints the same per N as tables. The line before them says whether the
// linked Bullet can run its own threaded world on several threads (btCreateDefaultTaskScheduler
// gives a scheduler only in a build with BT_THREADSAFE; the engine's threads are its own).

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>
#include <LinearMath/btThreads.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "GameEngine.h"
#include "StressHall.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Engine.h"
#include "engine/scene/FrameProfile.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "game/GameTypes.h"
#include "game/flow/GameManager.h"
#include "game/hall/BlackArea.h"
#include "game/hall/Element.h"
#include "game/hall/Ground.h"

namespace {

using namespace engine;

constexpr float kStep = 0.02f;  // the engine's fixedDeltaTime
constexpr int kWarmUp = 20;
constexpr int kSteps = 300;  // as many frames as `beltway --bench` times per count
constexpr int kThreads = 4;

// The engine's shape sizes (PhysicsWorld.cpp): extents never below kMinExtent, a box's margin
// Bullet's default kept inside its extents.
constexpr float kMinExtent = 1e-4f;
constexpr float kBoxMargin = 0.04f;

// The engine's pair rules as broadphase groups and masks: solids meet when one is dynamic; a
// trigger meets anything when either side has a body.
enum : int {
  kDynamic = 1 << 6,
  kKinematic = 1 << 7,
  kStatic = 1 << 8,
  kTriggerOnDynamic = 1 << 9,
  kTriggerOnKinematic = 1 << 10,
  kTriggerStatic = 1 << 11,
  kAll = kDynamic | kKinematic | kStatic | kTriggerOnDynamic | kTriggerOnKinematic | kTriggerStatic,
  kMaskKinematic = kDynamic | kTriggerOnDynamic | kTriggerOnKinematic | kTriggerStatic,
  kMaskStatic = kDynamic | kTriggerOnDynamic | kTriggerOnKinematic,
  kMaskTriggerStatic = kDynamic | kKinematic | kTriggerOnDynamic | kTriggerOnKinematic,
};

btVector3 Bt(Vector3 v) { return {v.x, v.y, v.z}; }
btQuaternion Bt(Quaternion q) { return {q.x, q.y, q.z, q.w}; }
btTransform Pose(const Transform& t) { return btTransform(Bt(t.rotation()), Bt(t.position())); }

// Drag as the engine turns it into Bullet's damping: 1 / (1 + drag * step) per step.
float Damping(float drag) {
  if (!(drag > 0.f)) return 0.f;
  return std::clamp(1.f - std::pow(1.f / (1.f + kStep * drag), 1.f / kStep), 0.f, 1.f);
}

RigidBody* BodyOf(const Transform& from) {
  for (const Transform* t = &from; t; t = t->parent())
    if (auto* body = t->sceneObject().GetComponent<RigidBody>()) return body;
  return nullptr;
}

// ---- the replica --------------------------------------------------------------------------------

class RawHall {
 public:
  // Built from the current scene of the current engine; false (and `error`) when it has no belt.
  bool Build(std::string& error) {
    world_.setGravity(btVector3(0.f, -9.81f, 0.f));
    world_.setForceUpdateAllAabbs(false);
    GameManager* hub = FindObjectOfType<GameManager>();
    Ground* ground = hub ? hub->ground.get() : nullptr;
    RigidBody* beltBody = ground ? ground->sceneObject().GetComponent<RigidBody>() : nullptr;
    if (!beltBody) {
      error = "the hall has no belt body";
      return false;
    }
    beltSpeed_ = ground->speed;
    // Colliders by the body they belong to (null: static), in scene order.
    std::map<RigidBody*, std::vector<Collider*>> solids, triggers;
    std::vector<RigidBody*> order;
    Engine::Current().scene().Visit(
        [&](SceneObject& o) {
          for (const auto& component : o.components()) {
            if (component->physicsRole() != Component::PhysicsRole::Collider || !component->enabled()) continue;
            auto* c = static_cast<Collider*>(component.get());
            RigidBody* body = BodyOf(c->transform());
            if (body && std::find(order.begin(), order.end(), body) == order.end()) order.push_back(body);
            (c->isTrigger ? triggers : solids)[body].push_back(c);
          }
          return true;
        },
        false);
    for (Collider* c : solids[nullptr]) {
      btCollisionObject& o = AddStatic(*c, false);
      if (c->sceneObject().GetComponent<BlackArea>()) blackFloor_ = &o;
    }
    for (Collider* c : triggers[nullptr]) AddStatic(*c, true);
    dropped_.reserve(order.size());
    for (RigidBody* body : order) {
      btRigidBody& rb = AddBody(*body, solids[body]);
      rb.setUserIndex(body->sceneObject().GetComponent<Element>() ? kBag : 0);
      if (body == beltBody) beltMotion_ = rb.getMotionState();
      for (Collider* c : triggers[body]) AddTrigger(*c, *body, rb);
    }
    return true;
  }

  ~RawHall() {
    for (auto& o : objects_) world_.removeCollisionObject(o.get());
    for (auto& b : bodies_) world_.removeRigidBody(b.get());
  }

  void Step() {
    btTransform pose;
    beltMotion_->getWorldTransform(pose);
    pose.setOrigin(pose.getOrigin() + btVector3(0.f, 0.f, beltSpeed_));
    beltMotion_->setWorldTransform(pose);
    for (const Follower& f : followers_) f.object->setWorldTransform(f.body->getWorldTransform() * f.local);
    world_.stepSimulation(kStep, 0, kStep);
    DropBagsOnBlackFloor();
  }

 private:
  struct Follower {
    btCollisionObject* object;
    btRigidBody* body;
    btTransform local;
  };

  static constexpr int kBag = 1;  // a body's user index: a bag, still in the hall

  void DropBagsOnBlackFloor() {
    if (!blackFloor_) return;
    dropped_.clear();
    for (int i = 0; i < dispatcher_.getNumManifolds(); ++i) {
      const btPersistentManifold* m = dispatcher_.getManifoldByIndexInternal(i);
      if (m->getNumContacts() == 0) continue;
      const btCollisionObject* other = m->getBody0() == blackFloor_   ? m->getBody1()
                                       : m->getBody1() == blackFloor_ ? m->getBody0()
                                                                      : nullptr;
      if (other && other->getUserIndex() == kBag) dropped_.push_back(const_cast<btCollisionObject*>(other));
    }
    for (btCollisionObject* o : dropped_) {
      if (o->getUserIndex() != kBag) continue;  // listed twice
      o->setUserIndex(0);
      auto* rb = btRigidBody::upcast(o);
      world_.removeRigidBody(rb);
      world_.addRigidBody(rb, 0, 0);
    }
  }

  // One shape per distinct geometry, as the engine shares them.
  btCollisionShape* Shape(const Collider& c) {
    const ShapeDesc d = c.shapeDesc();
    const Vector3 s = c.transform().lossyScale();
    const Vector3 a(std::fabs(s.x), std::fabs(s.y), std::fabs(s.z));
    std::tuple<int, float, float, float, float> key;
    switch (d.type) {
      case ShapeDesc::Type::Box: {
        Vector3 half = Vector3::Max(Vector3(std::fabs(d.size.x * a.x), std::fabs(d.size.y * a.y),
                                            std::fabs(d.size.z * a.z)) * 0.5f,
                                    Vector3(kMinExtent, kMinExtent, kMinExtent));
        key = {0, half.x, half.y, half.z, std::min(kBoxMargin, 0.5f * std::min({half.x, half.y, half.z}))};
        break;
      }
      case ShapeDesc::Type::Sphere:
        key = {1, std::max(kMinExtent, std::fabs(d.radius) * std::max({a.x, a.y, a.z})), 0.f, 0.f, 0.f};
        break;
      case ShapeDesc::Type::Capsule: {
        const int axis = std::clamp(d.direction, 0, 2);
        const float r = std::max(kMinExtent, std::fabs(d.radius) * std::max(a[(axis + 1) % 3], a[(axis + 2) % 3]));
        key = {2 + axis, r, std::max(0.f, std::fabs(d.height) * a[axis] - 2.f * r), 0.f, 0.f};
        break;
      }
    }
    auto& shape = shapes_[key];
    if (!shape) {
      auto [type, x, y, z, margin] = key;
      switch (type) {
        case 0: {
          auto box = std::make_unique<btBoxShape>(btVector3(x, y, z));
          box->setMargin(margin);
          shape = std::move(box);
          break;
        }
        case 1: shape = std::make_unique<btSphereShape>(x); break;
        case 2: shape = std::make_unique<btCapsuleShapeX>(x, y); break;
        case 3: shape = std::make_unique<btCapsuleShape>(x, y); break;
        default: shape = std::make_unique<btCapsuleShapeZ>(x, y); break;
      }
    }
    return shape.get();
  }

  static btTransform ShapePose(const Collider& c) {
    const Transform& t = c.transform();
    return btTransform(Bt(t.rotation()), Bt(t.TransformPoint(c.shapeDesc().center)));
  }

  btCollisionObject& AddStatic(const Collider& c, bool trigger) {
    auto o = std::make_unique<btCollisionObject>();
    o->setCollisionShape(Shape(c));
    o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | (trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
    o->setWorldTransform(ShapePose(c));
    o->setFriction(c.material.friction);
    o->setRestitution(c.material.bounciness);
    world_.addCollisionObject(o.get(), trigger ? kTriggerStatic : kStatic, trigger ? kMaskTriggerStatic : kMaskStatic);
    o->forceActivationState(ISLAND_SLEEPING);
    objects_.push_back(std::move(o));
    return *objects_.back();
  }

  btRigidBody& AddBody(RigidBody& body, const std::vector<Collider*>& solids) {
    const btTransform pose = Pose(body.transform());
    btCollisionShape* shape = &empty_;
    if (solids.size() == 1 && &solids[0]->sceneObject() == &body.sceneObject() &&
        solids[0]->shapeDesc().center == Vector3::zero()) {
      shape = Shape(*solids[0]);
    } else if (!solids.empty()) {
      auto compound = std::make_unique<btCompoundShape>(solids.size() > 8, static_cast<int>(solids.size()));
      for (Collider* c : solids) compound->addChildShape(pose.inverse() * ShapePose(*c), Shape(*c));
      shape = compound.get();
      compounds_.push_back(std::move(compound));
    }
    const bool kinematic = body.isKinematic;
    const float mass = kinematic ? 0.f : std::max(body.mass, 1e-7f);
    btVector3 inertia(0.f, 0.f, 0.f);
    if (!kinematic) {
      inertia = btVector3(mass / 6.f, mass / 6.f, mass / 6.f);
      if (!solids.empty()) shape->calculateLocalInertia(mass, inertia);
    }
    motions_.push_back(std::make_unique<btDefaultMotionState>(pose));
    btRigidBody::btRigidBodyConstructionInfo info(mass, motions_.back().get(), shape, inertia);
    info.m_linearDamping = Damping(body.drag);
    info.m_angularDamping = Damping(body.angularDrag);
    if (!solids.empty()) {
      info.m_friction = solids[0]->material.friction;
      info.m_restitution = solids[0]->material.bounciness;
    }
    auto rb = std::make_unique<btRigidBody>(info);
    auto free = [&](RigidBodyConstraints flag) { return HasFlag(body.constraints, flag) ? 0.f : 1.f; };
    rb->setLinearFactor(btVector3(free(RigidBodyConstraints::FreezePositionX), free(RigidBodyConstraints::FreezePositionY),
                                  free(RigidBodyConstraints::FreezePositionZ)));
    rb->setAngularFactor(btVector3(free(RigidBodyConstraints::FreezeRotationX), free(RigidBodyConstraints::FreezeRotationY),
                                   free(RigidBodyConstraints::FreezeRotationZ)));
    if (kinematic) {
      // Kinematic, not static: a body made with no mass counts as static until told otherwise.
      rb->setCollisionFlags((rb->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT) &
                            ~btCollisionObject::CF_STATIC_OBJECT);
      rb->setActivationState(DISABLE_DEACTIVATION);
    }
    int group = kinematic ? kKinematic : kDynamic, mask = kinematic ? kMaskKinematic : kAll;
    if (solids.empty()) group = mask = 0;
    world_.addRigidBody(rb.get(), group, mask);
    // After joining: addRigidBody gives every body the world's gravity.
    if (kinematic || !body.useGravity) rb->setGravity(btVector3(0.f, 0.f, 0.f));
    if (!kinematic) {
      rb->setLinearVelocity(Bt(body.velocity()));
      rb->setAngularVelocity(Bt(body.angularVelocity()));
    }
    bodies_.push_back(std::move(rb));
    return *bodies_.back();
  }

  void AddTrigger(const Collider& c, const RigidBody& body, btRigidBody& rb) {
    auto o = std::make_unique<btCollisionObject>();
    const btTransform local = Pose(body.transform()).inverse() * ShapePose(c);
    o->setCollisionShape(Shape(c));
    o->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    o->setWorldTransform(rb.getWorldTransform() * local);
    o->setIgnoreCollisionCheck(&rb, true);
    world_.addCollisionObject(o.get(), body.isKinematic ? kTriggerOnKinematic : kTriggerOnDynamic, kAll);
    o->forceActivationState(DISABLE_DEACTIVATION);
    followers_.push_back({o.get(), &rb, local});
    objects_.push_back(std::move(o));
  }

  btDefaultCollisionConfiguration config_;
  btCollisionDispatcher dispatcher_{&config_};
  btDbvtBroadphase broadphase_;
  btSequentialImpulseConstraintSolver solver_;
  btDiscreteDynamicsWorld world_{&dispatcher_, &broadphase_, &solver_, &config_};
  btEmptyShape empty_;
  std::map<std::tuple<int, float, float, float, float>, std::unique_ptr<btCollisionShape>> shapes_;
  std::vector<std::unique_ptr<btCompoundShape>> compounds_;
  std::vector<std::unique_ptr<btDefaultMotionState>> motions_;
  std::vector<std::unique_ptr<btRigidBody>> bodies_;
  std::vector<std::unique_ptr<btCollisionObject>> objects_;  // statics and triggers
  std::vector<Follower> followers_;
  btMotionState* beltMotion_ = nullptr;
  const btCollisionObject* blackFloor_ = nullptr;
  std::vector<btCollisionObject*> dropped_;
  float beltSpeed_ = 0.f;
};

// ---- timing -------------------------------------------------------------------------------------

using Clock = std::chrono::steady_clock;

double Median(std::vector<double> v) {
  if (v.empty()) return 0.0;
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

struct Row {
  double hallUs = 0, hallBulletUs = 0, replicaUs = 0;
};
std::map<int, Row> g_rows;
struct ThreadsRow {
  double oneUs = 0, threadsUs = 0;
};
std::map<int, ThreadsRow> g_threads;

// The stress hall of N bags on a headless engine, stepped one physics step per frame.
struct StressHall {
  benchsupport::GameEngine host{"stress-replica", 0};
  Engine& engine = *host.engine;
  FrameProfile profile;

  bool Open(int bags, std::string& error) {
    RegisterGameTypes();
    engine.SetFrameProfile(&profile);
    engine.LoadSceneNow(host.scene);
    engine.Step(kStep);  // the scene's Start hooks: the level gives the belt its speed
    return benchsupport::PlaceStressBags(bags, error);
  }
  ~StressHall() { engine.SetFrameProfile(nullptr); }
  // One step: the engine's physics pass with Bullet's step inside it, and that step alone, in ns.
  std::pair<double, double> Step() {
    engine.Step(kStep);
    const auto ns = [&](FramePhase p) { return static_cast<double>(profile.ns[static_cast<int>(p)]); };
    return std::pair(ns(FramePhase::Physics) + ns(FramePhase::Bullet), ns(FramePhase::Bullet));
  }
};

void Hall(benchmark::State& state) {
  const int bags = static_cast<int>(state.range(0));
  StressHall hallScene;
  std::string error;
  RawHall raw;
  if (!hallScene.Open(bags, error) || !raw.Build(error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  std::vector<double> hall, hallBullet, replica;
  hall.reserve(kSteps);
  hallBullet.reserve(kSteps);
  replica.reserve(kSteps);
  auto stepHall = [&] { return hallScene.Step(); };
  auto stepRaw = [&] {
    const auto start = Clock::now();
    raw.Step();
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count();
  };
  for (int i = 0; i < kWarmUp; ++i) stepHall(), stepRaw();
  for (auto _ : state) {
    for (int i = 0; i < kSteps; ++i) {
      std::pair<double, double> ours;
      double theirs;
      if (i % 2 == 0) {
        ours = stepHall();
        theirs = stepRaw();
      } else {
        theirs = stepRaw();
        ours = stepHall();
      }
      hall.push_back(ours.first / 1e3);
      hallBullet.push_back(ours.second / 1e3);
      replica.push_back(theirs / 1e3);
    }
    state.SetIterationTime(Median(hall) * kSteps / 1e6);
  }
  Row& row = g_rows[bags];
  row.hallUs = Median(hall);
  row.hallBulletUs = Median(hallBullet);
  row.replicaUs = Median(replica);
  state.counters["hall_us"] = row.hallUs;
  state.counters["hall_bullet_us"] = row.hallBulletUs;
  state.counters["replica_us"] = row.replicaUs;
  state.counters["hall_over_replica"] = row.replicaUs > 0 ? row.hallUs / row.replicaUs : 0.0;
}

void Threads(benchmark::State& state) {
  const int bags = static_cast<int>(state.range(0));
  StressHall hall;
  std::string error;
  if (!hall.Open(bags, error)) {
    state.SkipWithError(error.c_str());
    return;
  }
  PhysicsWorld& world = PhysicsWorld::Get();
  world.SetThreads(kThreads);  // the workers made before the first timed step
  for (int i = 0; i < kWarmUp; ++i) {
    world.SetThreads(i % 2 == 0 ? 1 : kThreads);
    hall.Step();
  }
  std::vector<double> one, many;
  one.reserve(kSteps / 2);
  many.reserve(kSteps / 2);
  for (auto _ : state) {
    for (int i = 0; i < kSteps; ++i) {
      const bool single = i % 2 == 0;
      world.SetThreads(single ? 1 : kThreads);
      (single ? one : many).push_back(hall.Step().first / 1e3);
    }
    state.SetIterationTime((Median(one) + Median(many)) * kSteps / 2e6);
  }
  world.SetThreads(1);
  ThreadsRow& row = g_threads[bags];
  row.oneUs = Median(one);
  row.threadsUs = Median(many);
  state.counters["one_thread_us"] = row.oneUs;
  state.counters["threads_us"] = row.threadsUs;
  state.counters["speedup"] = row.threadsUs > 0 ? row.oneUs / row.threadsUs : 0.0;
}

}  // namespace

BENCHMARK(Threads)->Arg(500)->Arg(1000)->Arg(2000)->Arg(5000)->Iterations(1)->UseManualTime()->Unit(
    benchmark::kMillisecond);
BENCHMARK(Hall)->Arg(100)->Arg(500)->Arg(1000)->Arg(2000)->Arg(5000)->Iterations(1)->UseManualTime()->Unit(
    benchmark::kMillisecond);

int main(int argc, char** argv) {
  Log::SetEchoToStderr(false);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  const std::unique_ptr<btITaskScheduler> threads(btCreateDefaultTaskScheduler());
  std::printf("\nBullet's own task scheduler: %s\n",
              threads ? "available (built with BT_THREADSAFE)" : "none (this Bullet is built without BT_THREADSAFE)");
  std::printf("%8s %16s %18s %16s %14s %20s\n", "bags", "hall us/step", "of it Bullet us", "replica us/step",
              "hall/replica", "hall Bullet/replica");
  for (const auto& [bags, r] : g_rows) {
    if (r.replicaUs <= 0) continue;
    std::printf("%8d %16.1f %18.1f %16.1f %14.3f %20.3f\n", bags, r.hallUs, r.hallBulletUs, r.replicaUs,
                r.hallUs / r.replicaUs, r.hallBulletUs / r.replicaUs);
  }
  if (!g_threads.empty()) std::printf("\n%8s %16s %16s %10s\n", "bags", "1 thread us", "4 threads us", "speedup");
  for (const auto& [bags, r] : g_threads)
    if (r.threadsUs > 0) std::printf("%8d %16.1f %16.1f %10.3f\n", bags, r.oneUs, r.threadsUs, r.oneUs / r.threadsUs);
  return 0;
}
