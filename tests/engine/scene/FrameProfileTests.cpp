#include <gtest/gtest.h>

#include <cstdint>

#include "engine/scene/Engine.h"
#include "engine/scene/FrameProfile.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

// A stand-in for the process's allocation count: each piece of the frame below adds its own
// amount, so the profile's attribution can be read back exactly.
uint64_t g_count = 0;
uint64_t Count() { return g_count; }

class Busy : public Component {
 public:
  bool reload = false;
  void FixedUpdate() override { g_count += 1; }
  void Update() override {
    g_count += 10;
    if (reload) LoadScene(0);  // replaced at the frame's end
  }
  void OnGui() override { g_count += 100; }
  Routine EveryFrame() {
    for (;;) {
      co_await NextFrame{};
      g_count += 1000;
    }
  }
};

// A subsystem at a given rank; its passes count `amount`. One of rank Tweens may also load a
// scene from inside its pass (as a tween's completion can).
struct Ranked : Subsystem {
  Ranked(SubsystemRank r, uint64_t a) : at(r), amount(a) {}
  SubsystemRank at;
  uint64_t amount;
  bool loadInPass = false;
  SubsystemRank rank() const override { return at; }
  void TweenPass(float) override {
    g_count += amount;
    if (loadInPass) Engine::Current().LoadSceneNow(0);
  }
};

uint64_t Phase(const FrameProfile& p, FramePhase phase) { return p.allocations[static_cast<int>(phase)]; }

}  // namespace

class FrameProfileTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    g_count = 0;
    profile.allocationCounter = &Count;
    engine().RegisterScene("S", [](Scene& s) { s.CreateObject("Loaded").AddComponent<Busy>(); });
  }
  Busy& AddBusy() {
    Busy& busy = SceneObject::Create("Busy").AddComponent<Busy>();
    busy.StartRoutine(busy.EveryFrame());
    return busy;
  }
  FrameProfile profile;
};

TEST_F(FrameProfileTest, EachPartOfTheFrameIsChargedToItsPhaseAndThePhasesAddUpToTheFrame) {
  Busy& busy = AddBusy();
  engine().AddSubsystem<Ranked>(SubsystemRank::Tweens, 10000);
  engine().AddSubsystem<Ranked>(SubsystemRank::Animation, 100000);
  engine().AddSubsystem<Ranked>(SubsystemRank::Game, 1000000);
  Frames(1);  // Start runs; the routine's first wait begins
  engine().SetFrameProfile(&profile);
  busy.reload = true;
  const uint64_t before = g_count;
  engine().Step(0.02f);  // exactly one physics step
  EXPECT_EQ(Phase(profile, FramePhase::Hooks), 1u + 10u);
  EXPECT_EQ(Phase(profile, FramePhase::UiGui), 100u);
  EXPECT_EQ(Phase(profile, FramePhase::Routines), 1000u);
  EXPECT_EQ(Phase(profile, FramePhase::Tweens), 10000u);
  EXPECT_EQ(Phase(profile, FramePhase::Animator), 100000u);
  EXPECT_EQ(Phase(profile, FramePhase::Harness), 1000000u);
  EXPECT_EQ(profile.frameAllocations, g_count - before);
  EXPECT_EQ(profile.loads, 1u);
  EXPECT_GT(profile.ns[static_cast<int>(FramePhase::Load)], 0);
  EXPECT_LE(profile.ns[static_cast<int>(FramePhase::Load)], profile.loadNs);
  int64_t sum = 0;
  uint64_t counted = 0;
  for (int p = 0; p < kFramePhaseCount; ++p) sum += profile.ns[p], counted += profile.allocations[p];
  EXPECT_EQ(sum, profile.frameNs);
  EXPECT_EQ(counted, profile.frameAllocations);
}

TEST_F(FrameProfileTest, ALoadInsideAPassPausesThatPassAndANewFrameStartsAfresh) {
  Ranked& tweens = engine().AddSubsystem<Ranked>(SubsystemRank::Tweens, 5);
  tweens.loadInPass = true;
  engine().SetFrameProfile(&profile);
  engine().Step(1.f / 60.f);
  EXPECT_EQ(Phase(profile, FramePhase::Tweens), 5u);  // not the loaded scene's Start or its Awake
  EXPECT_EQ(profile.loads, 1u);
  const int64_t firstLoad = profile.ns[static_cast<int>(FramePhase::Load)];
  EXPECT_GT(firstLoad, 0);

  tweens.loadInPass = false;
  engine().Step(1.f / 60.f);
  EXPECT_EQ(profile.ns[static_cast<int>(FramePhase::Load)], 0);  // the record is this frame's
  EXPECT_EQ(Phase(profile, FramePhase::Tweens), 5u);
  EXPECT_EQ(profile.loads, 1u);
}

TEST_F(FrameProfileTest, AnUninstalledProfileIsLeftAlone) {
  AddBusy();
  engine().SetFrameProfile(&profile);
  Frames(2);
  const int64_t frameNs = profile.frameNs;
  const uint64_t allocations = profile.frameAllocations;
  engine().SetFrameProfile(nullptr);
  Frames(3);
  engine().LoadSceneNow(0);
  EXPECT_EQ(profile.frameNs, frameNs);
  EXPECT_EQ(profile.frameAllocations, allocations);
  EXPECT_EQ(profile.loads, 0u);
}
