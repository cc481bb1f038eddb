// Our physics step (synchronisation, pair tracking, trigger and collision callbacks) against a raw
// Bullet world holding the same scene: boxes dropped in loose layers onto a floor, with four
// static triggers covering part of the pile.
//
// Both worlds are built alike (same broadphase, solver, gravity, friction, damping, margins, start
// poses, one exact step of 0.02 s); the raw one uses Bullet's default motion states, as a plain
// Bullet program would, to get its poses out. Built alike, the two simulate the very same pile, bit
// for bit, so they fall asleep in the same step (the Sleeping counters show it). A pile is chaotic:
// a start rotation one bit apart already changes when it sleeps by hundreds of steps. Steps of the two are timed alternately inside one
// benchmark, so a change in machine load hits both alike.
//
//   Settle/N    the first 1.5 s of a pile of N boxes landing and settling (all awake)
//   Sleeping/N  the same pile once every box has fallen asleep
//
// The summary at the end prints ours / raw per size, and ours asleep / ours awake.

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "engine/core/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Transform.h"

using namespace engine;

namespace {

constexpr float kStep = 0.02f;
constexpr int kSettleSteps = 75;
constexpr int kMaxSleepSteps = 2000;
constexpr float kFriction = 0.6f;
// What the default angularDrag of 0.05 becomes in Bullet's terms at 0.02 s steps.
const float kAngularDamping = 1.f - std::pow(1.f / (1.f + kStep * 0.05f), 1.f / kStep);

struct Placement {
  Vector3 position;
  Quaternion rotation;
};

// N unit boxes in layers of a square grid, with a little deterministic jitter so they tumble.
std::vector<Placement> PileLayout(int count) {
  const int layers = 4;
  int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count) / layers)));
  std::vector<Placement> out;
  uint32_t seed = 12345u;
  auto next = [&] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24) - 0.5f;  // -0.5 .. 0.5
  };
  for (int i = 0; i < count; ++i) {
    int layer = i / (side * side);
    int cell = i % (side * side);
    float x = (static_cast<float>(cell % side) - side * 0.5f) * 1.5f + next() * 0.3f;
    float z = (static_cast<float>(cell / side) - side * 0.5f) * 1.5f + next() * 0.3f;
    float y = 0.6f + static_cast<float>(layer) * 1.25f;
    out.push_back({{x, y, z}, Quaternion::Euler(next() * 8.f, next() * 40.f, next() * 8.f)});
  }
  return out;
}

float PileHalfWidth(int count) {
  int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count) / 4)));
  return side * 0.75f;
}

// Four triggers over the corners of the pile, reaching from the floor to above the second layer.
std::vector<Placement> TriggerLayout(int count, Vector3& size) {
  float h = PileHalfWidth(count);
  size = {h * 0.6f, 3.f, h * 0.6f};
  std::vector<Placement> out;
  for (float sx : {-1.f, 1.f})
    for (float sz : {-1.f, 1.f}) out.push_back({{sx * h * 0.5f, 1.5f, sz * h * 0.5f}, Quaternion::identity()});
  return out;
}

// ---- ours ---------------------------------------------------------------------------------------

class TriggerCounter : public Component {
 public:
  int enters = 0, exits = 0;
  void OnTriggerEnter(Collider&) override { ++enters; }
  void OnTriggerExit(Collider&) override { ++exits; }
};

struct OurScene {
  std::unique_ptr<Engine> engine;
  PhysicsWorld* world = nullptr;
  std::vector<RigidBody*> boxes;

  explicit OurScene(int count) {
    EngineOptions options;
    options.dataFolder = std::filesystem::temp_directory_path() / "beltway-physics-bench";
    options.persistSettings = false;
    engine = std::make_unique<Engine>(options);
    world = &PhysicsWorld::Get();
    SceneObject& floor = SceneObject::Create("Floor");
    floor.transform().SetPosition({0.f, -0.5f, 0.f});
    floor.AddComponent<BoxCollider>().size = {400.f, 1.f, 400.f};
    Vector3 triggerSize;
    for (const Placement& p : TriggerLayout(count, triggerSize)) {
      SceneObject& t = SceneObject::Create("Trigger");
      t.transform().SetPositionAndRotation(p.position, p.rotation);
      auto& c = t.AddComponent<BoxCollider>();
      c.size = triggerSize;
      c.isTrigger = true;
      t.AddComponent<TriggerCounter>();
    }
    for (const Placement& p : PileLayout(count)) {
      SceneObject& o = SceneObject::Create("Box");
      o.transform().SetPositionAndRotation(p.position, p.rotation);
      o.AddComponent<BoxCollider>();
      boxes.push_back(&o.AddComponent<RigidBody>());
    }
  }
  void Step() { world->PhysicsStep(kStep); }
  int Awake() const {
    int n = 0;
    for (RigidBody* b : boxes) n += b->IsSleeping() ? 0 : 1;
    return n;
  }
};

// ---- raw Bullet ---------------------------------------------------------------------------------

struct RawScene {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  btBoxShape floorShape{btVector3(200.f, 0.5f, 200.f)};
  btBoxShape boxShape{btVector3(0.5f, 0.5f, 0.5f)};
  std::unique_ptr<btBoxShape> triggerShape;
  std::unique_ptr<btRigidBody> floor;
  std::vector<std::unique_ptr<btCollisionObject>> triggers;
  std::vector<std::unique_ptr<btDefaultMotionState>> states;
  std::vector<std::unique_ptr<btRigidBody>> boxes;

  explicit RawScene(int count) {
    world.setGravity(btVector3(0.f, -9.81f, 0.f));
    world.setForceUpdateAllAabbs(false);
    floor = std::make_unique<btRigidBody>(0.f, nullptr, &floorShape);
    floor->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0.f, -0.5f, 0.f)));
    floor->setFriction(kFriction);
    world.addRigidBody(floor.get());
    Vector3 triggerSize;
    std::vector<Placement> triggerPlaces = TriggerLayout(count, triggerSize);
    triggerShape = std::make_unique<btBoxShape>(btVector3(triggerSize.x, triggerSize.y, triggerSize.z) * 0.5f);
    for (const Placement& p : triggerPlaces) {
      auto t = std::make_unique<btCollisionObject>();
      t->setCollisionShape(triggerShape.get());
      t->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_NO_CONTACT_RESPONSE);
      t->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(p.position.x, p.position.y, p.position.z)));
      world.addCollisionObject(t.get(), btBroadphaseProxy::StaticFilter,
                               btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
      t->forceActivationState(ISLAND_SLEEPING);
      triggers.push_back(std::move(t));
    }
    btVector3 inertia;
    boxShape.calculateLocalInertia(1.f, inertia);
    for (const Placement& p : PileLayout(count)) {
      const Quaternion q = p.rotation.normalized();  // as a transform stores it
      btTransform pose(btQuaternion(q.x, q.y, q.z, q.w), btVector3(p.position.x, p.position.y, p.position.z));
      states.push_back(std::make_unique<btDefaultMotionState>(pose));
      btRigidBody::btRigidBodyConstructionInfo info(1.f, states.back().get(), &boxShape, inertia);
      info.m_friction = kFriction;
      info.m_restitution = 0.f;
      info.m_angularDamping = kAngularDamping;
      boxes.push_back(std::make_unique<btRigidBody>(info));
      world.addRigidBody(boxes.back().get());
    }
  }
  ~RawScene() {
    for (auto& b : boxes) world.removeRigidBody(b.get());
    for (auto& t : triggers) world.removeCollisionObject(t.get());
    world.removeRigidBody(floor.get());
  }
  void Step() { world.stepSimulation(kStep, 0, kStep); }
  int Awake() const {
    int n = 0;
    for (const auto& b : boxes) n += b->isActive() ? 1 : 0;
    return n;
  }
};

// ---- timing -------------------------------------------------------------------------------------

using Clock = std::chrono::steady_clock;

template <class F>
double Seconds(F&& f) {
  auto t0 = Clock::now();
  f();
  return std::chrono::duration<double>(Clock::now() - t0).count();
}

struct Figures {
  double oursAwake = 0, rawAwake = 0, oursAsleep = 0, rawAsleep = 0;  // seconds per step
  int awakeLeft = 0;
};
std::map<int, Figures> g_figures;

void Settle(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  double ours = 0, raw = 0;
  int steps = 0;
  bool oursFirst = true;
  for (auto _ : state) {
    OurScene a(count);
    RawScene b(count);
    double iteration = 0;
    for (int i = 0; i < kSettleSteps; ++i) {
      double tOurs, tRaw;
      if (oursFirst) {
        tOurs = Seconds([&] { a.Step(); });
        tRaw = Seconds([&] { b.Step(); });
      } else {
        tRaw = Seconds([&] { b.Step(); });
        tOurs = Seconds([&] { a.Step(); });
      }
      oursFirst = !oursFirst;
      ours += tOurs;
      raw += tRaw;
      iteration += tOurs;
    }
    steps += kSettleSteps;
    state.SetIterationTime(iteration);  // set-up and tear-down are not part of it
  }
  Figures& f = g_figures[count];
  f.oursAwake = ours / steps;
  f.rawAwake = raw / steps;
  state.counters["ours_us_per_step"] = f.oursAwake * 1e6;
  state.counters["raw_us_per_step"] = f.rawAwake * 1e6;
  state.counters["ours_over_raw"] = ours / raw;
}

void Sleeping(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  OurScene a(count);
  RawScene b(count);
  int i = 0, oursAsleepAt = -1, rawAsleepAt = -1;
  for (; i < kMaxSleepSteps && (oursAsleepAt < 0 || rawAsleepAt < 0); ++i) {
    if (oursAsleepAt < 0 && a.Awake() == 0) oursAsleepAt = i;
    if (rawAsleepAt < 0 && b.Awake() == 0) rawAsleepAt = i;
    a.Step();
    b.Step();
  }
  double ours = 0, raw = 0;
  int steps = 0;
  for (auto _ : state) {
    double tOurs = Seconds([&] { a.Step(); });
    double tRaw = Seconds([&] { b.Step(); });
    ours += tOurs;
    raw += tRaw;
    ++steps;
    state.SetIterationTime(tOurs);
  }
  Figures& f = g_figures[count];
  f.oursAsleep = ours / steps;
  f.rawAsleep = raw / steps;
  f.awakeLeft = a.Awake();
  state.counters["ours_us_per_step"] = f.oursAsleep * 1e6;
  state.counters["raw_us_per_step"] = f.rawAsleep * 1e6;
  state.counters["steps_to_sleep"] = i;
  state.counters["ours_steps_to_sleep"] = oursAsleepAt;  // -1: not within kMaxSleepSteps
  state.counters["raw_steps_to_sleep"] = rawAsleepAt;
  state.counters["awake_left"] = f.awakeLeft;
}

}  // namespace

BENCHMARK(Settle)->Arg(100)->Iterations(40)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Settle)->Arg(1000)->Iterations(8)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Settle)->Arg(3000)->Iterations(4)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(Sleeping)->Arg(100)->Arg(1000)->Arg(3000)->UseManualTime()->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
  Log::SetEchoToStderr(false);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::printf("\n%8s %14s %14s %12s %16s %16s %18s\n", "boxes", "ours us/step", "raw us/step", "ours/raw",
              "ours asleep us", "raw asleep us", "ours asleep/awake");
  for (const auto& [count, f] : g_figures) {
    if (f.rawAwake <= 0) continue;
    std::printf("%8d %14.1f %14.1f %12.3f %16.1f %16.1f %18.3f%s\n", count, f.oursAwake * 1e6, f.rawAwake * 1e6,
                f.oursAwake / f.rawAwake, f.oursAsleep * 1e6, f.rawAsleep * 1e6,
                f.oursAwake > 0 ? f.oursAsleep / f.oursAwake : 0.0, f.awakeLeft ? "  (not all asleep)" : "");
  }
  return 0;
}
