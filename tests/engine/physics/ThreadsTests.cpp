// The narrow phase of a big step on several threads: a pile stepped with 1 and with 4 threads must
// give the very same poses and callbacks, step by step. A pile is chaotic, so any difference in
// what the threads do (a manifold in another place of Bullet's list, a contact seen in another
// order) shows as a different pose within a few steps.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/physics/PhysicsFixture.h"

namespace physicstest {
namespace {

class ThreadsTest : public PhysicsTest {
 protected:
  static constexpr int kSteps = 600;

  struct Run {
    std::vector<uint64_t> hashes;  // per step, of every box's pose
    std::vector<std::string> events;
    uint64_t parallelSteps = 0;
  };

  static void Mix(uint64_t& h, float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    h = (h ^ bits) * 1099511628211ull;
  }

  // 400 boxes in four loose layers on a floor, every fifth one a compound of two boxes; a
  // kinematic slab sliding to and fro under one corner, a trigger over another, callbacks recorded
  // on a row of boxes and on the trigger.
  Run Play(int threads) {
    RestartEngine();
    log.clear();
    world().SetThreads(threads);
    Floor();
    SceneObject& slab = Object("Slab", {-4.f, -0.25f, -4.f});
    Box(slab, {6.f, 0.5f, 6.f});
    RigidBody& slabBody = Body(slab, true);
    SceneObject& trigger = Object("Trigger", {4.f, 1.f, 4.f});
    Box(trigger, {5.f, 2.f, 5.f}, true);
    Record(trigger);
    std::vector<Transform*> boxes;
    for (int i = 0; i < 400; ++i) {
      const int layer = i / 100, cell = i % 100;
      const float jitter = static_cast<float>((i * 37) % 11) * 0.01f;
      SceneObject& o = Object("Box" + std::to_string(i),
                              {static_cast<float>(cell % 10) * 1.1f - 5.f + jitter, 0.6f + 1.15f * static_cast<float>(layer),
                               static_cast<float>(cell / 10) * 1.1f - 5.f - jitter});
      o.transform().SetRotation(Quaternion::Euler(jitter * 90.f, jitter * 300.f, 0.f));
      Box(o, {1.f, 1.f, 1.f});
      if (i % 5 == 0) {
        SceneObject& part = Object("Part", {0.f, 0.f, 0.f}, &o.transform());
        part.transform().SetLocalPosition({0.f, 0.35f, 0.f});
        Box(part, {0.6f, 0.3f, 0.6f});
      }
      Body(o);
      if (cell < 10) Record(o);
      boxes.push_back(&o.transform());
    }
    Run run;
    run.hashes.reserve(kSteps);
    for (int step = 0; step < kSteps; ++step) {
      const float x = -4.f + 2.f * std::sin(static_cast<float>(step) * 0.05f);
      slabBody.MovePosition({x, -0.25f, -4.f});
      Steps(1);
      uint64_t h = 1469598103934665603ull;
      for (const Transform* t : boxes) {
        const Vector3 p = t->position();
        const Quaternion q = t->rotation();
        for (float v : {p.x, p.y, p.z, q.x, q.y, q.z, q.w}) Mix(h, v);
      }
      run.hashes.push_back(h);
    }
    run.events = log;
    run.parallelSteps = world().parallelSteps();
    return run;
  }
};

TEST_F(ThreadsTest, PileStepsTheSameOnFourThreadsAsOnOne) {
  const Run one = Play(1);
  const Run four = Play(4);
  EXPECT_EQ(one.parallelSteps, 0u);
  // The pile has enough pairs for the narrow phase to be handed out, and not only at the start.
  EXPECT_GT(four.parallelSteps, static_cast<uint64_t>(kSteps / 2));
  ASSERT_EQ(one.hashes.size(), four.hashes.size());
  size_t firstDifferent = 0;
  while (firstDifferent < one.hashes.size() && one.hashes[firstDifferent] == four.hashes[firstDifferent])
    ++firstDifferent;
  EXPECT_EQ(firstDifferent, one.hashes.size()) << "the poses part at step " << firstDifferent;
  EXPECT_FALSE(one.events.empty());
  EXPECT_EQ(one.events, four.events);
}

}  // namespace
}  // namespace physicstest
