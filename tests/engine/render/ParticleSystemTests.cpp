/*
 * Drives particle systems by hand through Simulate and by engine frames, and checks their state,
 * particle count and motion at chosen times. Most tests build a system with round settings, start
 * it with Play or Emit, then advance it by steps whose result can be worked out on paper. The last
 * tests copy whole effects and check that settings, placement and components carry over while
 * playback does not.
 */
#include <gtest/gtest.h>

#include "engine/core/Random.h"
#include "engine/EngineTypes.h"
#include "engine/data/TypeRegistry.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

class ParticleSystemTest : public testsupport::EngineTest {
 protected:
  // A system that does nothing until told, with round numbers.
  ParticleSystem& MakeSystem(const char* name = "Effect", Transform* parent = nullptr) {
    SceneObject& o = SceneObject::Create(name, parent);
    o.SetActive(false);  // so that it wakes with these settings
    ParticleSystem& ps = o.AddComponent<ParticleSystem>();
    ps.playOnAwake = false;
    ps.duration = 1.f;
    ps.looping = false;
    ps.rateOverTime = 10.f;
    ps.startLifetime = 0.5f;
    o.SetActive(true);
    return ps;
  }
};

// The flags are not simply opposites. A system can play without emitting while its last particles
// live, and after StopEmitting all three are false until those particles are gone.
struct State {
  bool playing, emitting, stopped;
  int particles;
};
void ExpectState(const ParticleSystem& ps, State s, const char* when) {
  EXPECT_EQ(ps.isPlaying(), s.playing) << when;
  EXPECT_EQ(ps.isEmitting(), s.emitting) << when;
  EXPECT_EQ(ps.isStopped(), s.stopped) << when;
  EXPECT_EQ(ps.particleCount(), s.particles) << when;
}

TEST_F(ParticleSystemTest, CycleOfANonLoopingSystem) {
  ParticleSystem& ps = MakeSystem();
  ps.burstCount = 3;
  ExpectState(ps, {false, false, true, 0}, "before play");
  ps.Play();
  ExpectState(ps, {true, true, false, 3}, "burst at play");
  ps.Simulate(0.25f);  // 2.5 particles due: 2 now, the half carried over
  ExpectState(ps, {true, true, false, 5}, "quarter");
  ps.Simulate(0.25f);  // the burst dies at 0.5 s; 3 more due
  ExpectState(ps, {true, true, false, 5}, "half");
  ps.Simulate(0.5f);  // end of the cycle: emission stops
  // Five again, but different ones: the last 0.5 s at 10 per second added five, while the five
  // from before reached their lifetime of 0.5 s. Playing stays true because particles remain.
  ExpectState(ps, {true, false, false, 5}, "cycle over");
  ps.Simulate(0.5f);  // the last ones die: playing ends by itself
  ExpectState(ps, {false, false, true, 0}, "after");
}

TEST_F(ParticleSystemTest, LoopingSystemsBurstAgainEachCycle) {
  ParticleSystem& ps = MakeSystem();
  ps.looping = true;
  ps.rateOverTime = 0.f;
  ps.burstCount = 2;
  ps.startLifetime = 10.f;
  ps.Play();
  // One long step covers several cycles. Bursts of 2 fall at 0, 1 and 2 s, which makes 6, and the
  // lifetime of 10 s keeps them all. The time wraps at the duration, so 2.5 s reads as 0.5.
  ps.Simulate(2.5f);  // two more cycles began
  EXPECT_EQ(ps.particleCount(), 6);
  EXPECT_TRUE(ps.isEmitting());
  EXPECT_NEAR(ps.time(), 0.5f, 1e-5f);
}

TEST_F(ParticleSystemTest, StopBehaviours) {
  struct Case {
    ParticleSystemStopBehavior behavior;
    State afterStop;
  };
  // StopEmitting ends isPlaying at once, though isStopped waits for the 4 particles to die. That
  // differs from a cycle that runs out by itself, where isPlaying stays true until then.
  const Case cases[] = {
      {ParticleSystemStopBehavior::StopEmittingAndClear, {false, false, true, 0}},
      {ParticleSystemStopBehavior::StopEmitting, {false, false, false, 4}},
  };
  for (const Case& c : cases) {
    ParticleSystem& ps = MakeSystem();
    ps.burstCount = 4;
    ps.Play();
    ps.Stop(true, c.behavior);
    ExpectState(ps, c.afterStop, "after stop");
    ps.Simulate(0.3f);  // nothing new is emitted
    EXPECT_EQ(ps.particleCount(), c.afterStop.particles);
    // 0.6 s in total now, past the lifetime of 0.5 s.
    ps.Simulate(0.3f);
    ExpectState(ps, {false, false, true, 0}, "lifetime over");
  }
}

TEST_F(ParticleSystemTest, ChildrenFollowOnlyWhenAsked) {
  ParticleSystem& parent = MakeSystem("Parent");
  ParticleSystem& child = MakeSystem("Child", &parent.transform());
  ParticleSystem& hidden = MakeSystem("Hidden", &child.transform());
  // Hidden is a grandchild of Parent, so the calls below must walk the whole tree and not just the
  // direct children.
  hidden.sceneObject().SetActive(false);

  parent.Play(false);
  EXPECT_TRUE(parent.isPlaying());
  EXPECT_FALSE(child.isPlaying());
  // The parent is already playing, and the call must still reach the systems below it.
  parent.Play();
  EXPECT_TRUE(child.isPlaying());
  EXPECT_TRUE(hidden.isPlaying());  // inactive systems take part too
  parent.Stop(false);
  EXPECT_FALSE(parent.isPlaying());
  EXPECT_TRUE(child.isPlaying());
  parent.Stop();
  EXPECT_FALSE(child.isPlaying());
  EXPECT_FALSE(hidden.isPlaying());
}

TEST_F(ParticleSystemTest, UpdateAdvancesOnScaledTimeOnlyWhileActive) {
  SceneObject& o = SceneObject::Create("Effect");
  // Inactive while the component is added, so playing on awake starts only after the rate is set.
  o.SetActive(false);
  ParticleSystem& ps = o.AddComponent<ParticleSystem>();  // plays on awake by default
  ps.rateOverTime = 60.f;
  EXPECT_FALSE(ps.isPlaying());
  o.SetActive(true);
  EXPECT_TRUE(ps.isPlaying());
  Frames(6, 0.1f);
  // 6 frames of 0.1 s at 60 per second give 36. None may die within 0.6 s, so this relies on the
  // default lifetime being longer.
  EXPECT_EQ(ps.particleCount(), 36);
  o.SetActive(false);
  // While the object is inactive, these frames change neither the count nor the time, which stays
  // at 0.6 s.
  Frames(6, 0.1f);
  EXPECT_EQ(ps.particleCount(), 36);
  EXPECT_NEAR(ps.time(), 0.6f, 1e-4f);
}

TEST_F(ParticleSystemTest, ParticlesFlyWithinTheConeAndFallWithGravity) {
  ParticleSystem& ps = MakeSystem();
  ps.transform().SetPosition({0.f, 1.f, 0.f});
  ps.transform().SetRotation(Quaternion::Euler(-90.f, 0.f, 0.f));  // forward is up
  ps.shapeAngle = 30.f;
  ps.startSpeed = 10.f;
  ps.gravityModifier = 1.f;
  ps.startLifetime = 5.f;
  ps.maxParticles = 50;
  ps.Emit(80);
  // Emit works without Play and stops at maxParticles, so 30 of the 80 are dropped.
  ASSERT_EQ(ps.particleCount(), 50);
  for (const Particle& p : ps.particles()) {
    EXPECT_EQ(p.position, Vector3(0.f, 1.f, 0.f));
    EXPECT_NEAR(p.velocity.magnitude(), 10.f, 1e-4f);
    EXPECT_LE(Vector3::Angle(p.velocity, Vector3::up()), 30.01f);
  }
  // A copy taken by value, since Simulate changes the system's own particles.
  std::vector<Particle> before = ps.particles();
  ps.Simulate(0.5f);
  // Matching by index works because no particle dies in this step: each has used 0.5 s of its 5 s,
  // which leaves 4.5. Gravity takes 9.81 * 0.5 = 4.905 off the upward speed.
  for (size_t i = 0; i < before.size(); ++i) {
    EXPECT_NEAR(ps.particles()[i].velocity.y, before[i].velocity.y - 9.81f * 0.5f, 1e-4f);
    EXPECT_NEAR(ps.particles()[i].remainingLifetime, 4.5f, 1e-5f);
  }
}

TEST_F(ParticleSystemTest, EffectsLeaveTheSharedRandomGeneratorAlone) {
  Random::InitState(7);
  const float expected = Random::Value();
  // Seeding again rewinds the shared generator. If the effect drew even one number from it, the
  // next value would no longer be the expected one.
  Random::InitState(7);
  ParticleSystem& ps = MakeSystem();
  ps.randomColors = {Color::red(), Color::blue()};
  ps.Emit(20);
  ps.Simulate(0.1f);
  EXPECT_EQ(Random::Value(), expected);
  bool sawRed = false, sawBlue = false;
  for (const Particle& p : ps.particles()) {
    sawRed |= p.color == Color::red();
    sawBlue |= p.color == Color::blue();
  }
  EXPECT_TRUE(sawRed && sawBlue);
}

TEST_F(ParticleSystemTest, InstantiateEffectCopiesTheTreeAndPlacesIt) {
  ParticleSystem& original = MakeSystem("Confetti");
  original.sceneObject().SetTag("Effects");
  original.transform().SetPosition({5.f, 0.f, 0.f});
  original.transform().SetLocalScale({2.f, 2.f, 2.f});
  original.burstCount = 7;
  original.randomColors = {Color::green()};
  ParticleSystem& sparks = MakeSystem("Sparks", &original.transform());
  sparks.transform().SetLocalPosition({0.f, 1.f, 0.f});
  // Switched off so that the copy can be checked for carrying over the enabled flag of a child.
  sparks.SetEnabled(false);
  // The original has to be playing, or the check that the copy is not would prove nothing.
  original.Play();

  SceneObject& holder = SceneObject::Create("Holder");
  holder.transform().SetPosition({0.f, 10.f, 0.f});

  // The pose is in world space even with a parent: the holder sits at height 10, yet the copy ends
  // up at (1, 2, 3).
  ParticleSystem& atPose =
      InstantiateEffect(original, {1.f, 2.f, 3.f}, Quaternion::Euler(0.f, 90.f, 0.f), &holder.transform());
  EXPECT_NE(&atPose, &original);
  EXPECT_EQ(atPose.transform().parent(), &holder.transform());
  EXPECT_TRUE(Vector3::Approximately(atPose.transform().position(), {1.f, 2.f, 3.f}));
  EXPECT_EQ(atPose.sceneObject().tag(), "Effects");
  EXPECT_EQ(atPose.transform().localScale(), Vector3(2.f, 2.f, 2.f));
  EXPECT_EQ(atPose.burstCount, 7);
  EXPECT_EQ(atPose.randomColors.size(), 1u);
  EXPECT_FALSE(atPose.isPlaying());  // settings are copied, playback is not
  ASSERT_EQ(atPose.transform().childCount(), 1u);
  ParticleSystem* copiedSparks = atPose.transform().GetChild(0).sceneObject().GetComponent<ParticleSystem>();
  ASSERT_NE(copiedSparks, nullptr);
  EXPECT_FALSE(copiedSparks->enabled());
  EXPECT_EQ(copiedSparks->transform().localPosition(), Vector3(0.f, 1.f, 0.f));

  // Without a pose the original's local position is kept, so (5, 0, 0) under the holder at (0, 10,
  // 0) lands at (5, 10, 0).
  ParticleSystem& underParent = InstantiateEffect(original, &holder.transform());
  EXPECT_TRUE(Vector3::Approximately(underParent.transform().position(), {5.f, 10.f, 0.f}));  // local kept
  ParticleSystem& alone = InstantiateEffect(original);
  EXPECT_EQ(alone.transform().parent(), nullptr);
  EXPECT_TRUE(Vector3::Approximately(alone.transform().position(), {5.f, 0.f, 0.f}));
}

TEST_F(ParticleSystemTest, CopiesWakeAsNewObjects) {
  ParticleSystem& original = MakeSystem();
  // The original woke with playOnAwake off, so setting it now does not start it. The copy wakes
  // with the new value, plays and emits its burst of 2.
  original.playOnAwake = true;
  original.burstCount = 2;
  ParticleSystem& copy = InstantiateEffect(original);
  EXPECT_TRUE(copy.isPlaying());
  EXPECT_EQ(copy.particleCount(), 2);
  EXPECT_FALSE(original.isPlaying());
}

TEST_F(ParticleSystemTest, CopiesTakeEveryRegisteredComponentAndSetting) {
  // Must come before the type lookup below, whose result is dereferenced at once.
  RegisterEngineTypes();
  ParticleSystem& original = MakeSystem("Fountain");
  original.startColor = Color::red();
  original.randomSeed = 99;
  original.shapeRadius = 0.25f;
  auto& weights = original.sceneObject().AddComponent<SkinnedMeshRenderer>();
  weights.blendShapeWeights = {10.f, 80.f};

  ParticleSystem& copy = InstantiateEffect(original);
  const TypeInfo& type = *Types().Find<ParticleSystem>();
  // Goes through the registered fields and compares them as JSON, so a field registered later is
  // covered without changing this test.
  for (const FieldInfo& f : type.fields) EXPECT_EQ(f.ToJson(&copy), f.ToJson(&original)) << f.name;
  auto* copiedWeights = copy.sceneObject().GetComponent<SkinnedMeshRenderer>();
  ASSERT_NE(copiedWeights, nullptr) << "not only particle systems";
  EXPECT_EQ(copiedWeights->blendShapeWeights, (std::vector<float>{10.f, 80.f}));

  // This component already exists with default settings, so here CopySettingsFrom has to bring
  // every field over by itself, without Instantiate.
  ParticleSystem& other = SceneObject::Create("Other").AddComponent<ParticleSystem>();
  other.CopySettingsFrom(original);
  for (const FieldInfo& f : type.fields) EXPECT_EQ(f.ToJson(&other), f.ToJson(&original)) << f.name;
  EXPECT_TRUE(log_.Texts().empty());
}

}  // namespace
