// A level whose remaining bags can no longer serve its queues ends as lost, on the real scene and
// level 1 (a red and a blue section, each four bags for two passengers): each row builds a state
// of the hall, then a pickup or a loss happens (or a bag comes to rest, and nothing else), and the
// level ends exactly when it can no longer be won -- once, with the fail sequence and the line that
// says why.

#include <algorithm>
#include <string>
#include <vector>

#include "engine/animation/Animator.h"
#include "play/Autopilot.h"
#include "support/GameSceneFixture.h"

using namespace engine;
using gametest::GameSceneTest;

namespace {

class DeadEndTest : public GameSceneTest {
 protected:
  Section& SectionOf(const std::string& colour) {
    for (const Ref<Section>& section : hub().sections)
      if (section->color == colour) return *section;
    ADD_FAILURE() << "no " << colour << " section";
    throw std::runtime_error("no section");
  }
  // Carries `count` bags of `colour` into its collector area and stands there until they are
  // handed over.
  void Serve(const std::string& colour, int count) {
    for (int i = 0; i < count; ++i) Bump(FreeBag(colour));
    Section& section = SectionOf(colour);
    StepInto(section);
    Seconds(0.3f * static_cast<float>(count) + 0.2f);
    StepOutOf(section);
  }
  // Takes waiting bags of `colour` out of the release order (silently: no loss is reported)
  // until `keep` of them wait.
  void KeepWaiting(const std::string& colour, int keep) {
    auto& waiting = hub().elements;
    int seen = 0;
    waiting.erase(std::remove_if(waiting.begin(), waiting.end(),
                                 [&](const Ref<Element>& bag) {
                                   return bag->sceneObject().CompareTag(colour) && ++seen > keep;
                                 }),
                  waiting.end());
  }
  Element& FreeAt(const std::string& colour, Vector3 where) {
    Element& bag = FreeBag(colour);
    bag.transform().SetPosition(where);
    if (RigidBody* body = bag.rb.get()) body->SetVelocity(Vector3::zero());
    return bag;
  }
  enum class Blue {
    None,
    Waiting,
    OnTheFloor,
    OnTheBelt,
    OntoTheBlackFloor,
    OnTheFarRail,       // dropped onto the rail along the belt's far side
    BehindTheBeltHead,  // on the belt beyond its head wall, pushed against it for good
    BeyondTheQueue,     // on the floor past the passengers, where the carrier may not go
    JustWithinReach,    // on the same floor, just near enough to the carrier's bounds
  };
  // Where a resting blue bag is put, for the rows that leave it resting.
  static bool Resting(Blue blue) { return blue >= Blue::OnTheFarRail; }
  static Vector3 RestingSpot(Blue blue) {
    switch (blue) {
      case Blue::OnTheFarRail: return Vector3(4.2f, 1.9f, 6.f);
      case Blue::BehindTheBeltHead: return Vector3(3.5f, 0.8f, 15.f);
      case Blue::BeyondTheQueue: return Vector3(-8.f, 0.5f, 6.5f);
      default: return Vector3(-6.3f, 0.5f, 6.5f);  // its footprint 0.25 from the carrier's bound
    }
  }
  // One row: the hall built with the one blue bag left at `blue`, then the pickup of the last free
  // red bag (or, for OnTheBelt, the blue bag's loss; for a resting bag, nothing but time); `lost`
  // says how it must end.
  void Row(Blue blue, bool lost);
  size_t Medium() {
    const auto& pulses = RecordHaptics().pulses;
    return static_cast<size_t>(std::count(pulses.begin(), pulses.end(), HapticPulse::Medium));
  }
};

void DeadEndTest::Row(Blue blue, bool lost) {
  Load(0);
  TapToPlay();
  spawner().StopAllRoutines();  // the rows place every bag themselves
  ASSERT_TRUE(hub().activeElements.empty());
  // Both red passengers and one of the two blue ones served: one blue passenger waits, and two
  // red bags and three blue ones are left.
  Serve("Red", 2);
  Serve("Blue", 1);
  ASSERT_EQ(SectionOf("Red").passengers.size(), 0u);
  ASSERT_EQ(SectionOf("Blue").passengers.size(), 1u);
  ASSERT_FALSE(hub().levelEnded());

  Bump(FreeBag("Red"));                                       // carried: it matches nobody now
  Element& lastRed = FreeAt("Red", Vector3(0.f, 0.6f, 6.f));  // free on the floor
  KeepWaiting("Blue", blue == Blue::None ? 0 : 1);
  Seconds(0.5f);
  RecordAnalytics().events.clear();
  log_.Clear();
  // The end's pulse, after the pickup's own when a pickup is what happens.
  const bool pickup = blue != Blue::OnTheBelt && blue != Blue::OntoTheBlackFloor && !Resting(blue);
  const size_t mediumAfter = Medium() + (pickup ? 2u : 1u);

  if (blue == Blue::OnTheFloor) FreeAt("Blue", Vector3(0.5f, 0.6f, 9.f));
  if (blue == Blue::OnTheBelt) {
    Element& belted = FreeAt("Blue", Vector3(3.5f, 0.8f, 0.5f));  // near the belt's end
    auto isFree = [&] {
      const auto& free = hub().activeElements;
      return std::any_of(free.begin(), free.end(), [&](const Ref<Element>& b) { return b.get() == &belted; });
    };
    for (int frame = 0; frame < 60 * 10 && isFree(); ++frame) Frames(1);
    ASSERT_FALSE(isFree()) << "the belt carried the bag off its end";
    EXPECT_EQ(hub().activeElements.size(), 1u) << "the red bag is still free";
  } else if (blue == Blue::OntoTheBlackFloor) {
    Element& dropped = FreeAt("Blue", Vector3(3.5f, 1.f, -4.5f));  // above the black floor
    for (int frame = 0; frame < 60 * 2 && dropped.col->enabled(); ++frame) Frames(1);
    ASSERT_FALSE(dropped.col->enabled()) << "the black floor took its collider";
  } else if (Resting(blue)) {
    // No event follows: the bag settles, and only the hub's low-rate look can find it resting.
    Element& resting = FreeAt("Blue", RestingSpot(blue));
    Seconds(4.f);
    EXPECT_EQ(resting.strandedLooks >= GameManager::kStrandedLooks, lost) << "the look at resting bags";
    EXPECT_EQ(hub().activeElements.size(), 2u) << "neither bag was lost";
  } else {
    Bump(lastRed);
    EXPECT_TRUE(hub().activeElements.empty() || blue == Blue::OnTheFloor);
  }
  Seconds(1.f);

  EXPECT_EQ(hub().levelEnded(), lost);
  EXPECT_EQ(InfoCount("LevelLose!"), lost ? 1u : 0u);
  if (lost) {
    ASSERT_EQ(Finished(), 1u);
    EXPECT_FALSE(RecordAnalytics().events.back().levelComplete);
    EXPECT_EQ(RecordAnalytics().events.back().levelNumber, "1");
    EXPECT_EQ(Medium(), mediumAfter);
    EXPECT_EQ(VisiblePanels(), std::vector<PanelType>{PanelType::Lose});
    EXPECT_EQ(LoseReasonText().text, "Not enough bags left");
    EXPECT_EQ(hub().loseReason(), LoseReason::NoBagsLeft);
    EXPECT_EQ(belt().speed, 0.f);
    EXPECT_EQ(carrier().RunningRoutineCount(), 0u);
    EXPECT_EQ(carrier().animator->currentStateName(), "Fail");
    // Later checks find the level over.
    hub().CheckLevelDeadEnd();
    hub().CheckLevelFail();
    EXPECT_EQ(Finished(), 1u);
    EXPECT_EQ(InfoCount("LevelLose!"), 1u);
    EXPECT_EQ(Medium(), mediumAfter);
  } else {
    EXPECT_EQ(Finished(), 0u);
    // Play goes on: the gameplay panels (the counters, the feedback layer) and the input.
    EXPECT_EQ(VisiblePanels(), (std::vector<PanelType>{PanelType::Gameplay, PanelType::Gameplay, PanelType::Input}));
  }
  if (blue == Blue::OnTheFloor) {  // and it can be won from there
    Bump(*hub().activeElements.front());
    Serve("Blue", 0);
    EXPECT_TRUE(hub().levelEnded());
    EXPECT_EQ(InfoCount("LevelWin!"), 1u);
  }
  if (blue == Blue::JustWithinReach) {  // the autopilot, handed the game, walks there and wins
    engine().AddSubsystem<Autopilot>();
    for (int frame = 0; frame < 60 * 60 && !hub().levelEnded(); ++frame) Frames(1);
    EXPECT_EQ(InfoCount("LevelWin!"), 1u);
    EXPECT_EQ(InfoCount("LevelLose!"), 0u);
  }
}

TEST_F(DeadEndTest, EndsAsLostExactlyWhenTheBagsLeftCannotServeTheQueues) {
  struct Case {
    const char* what;
    Blue blue;  // where the one blue bag left for the one blue passenger is, if any
    bool lost;
  };
  const Case cases[] = {
      {"the last free bag taken, the carried bags match nobody, no bag waits", Blue::None, true},
      {"the same with one matching bag still waiting to be released", Blue::Waiting, false},
      {"a matching bag resting on the floor within the carrier's reach", Blue::OnTheFloor, false},
      {"blue short by one after a loss off the belt's end, a red bag still free", Blue::OnTheBelt, true},
      {"the last blue bag dropping through the black floor, a red bag still free", Blue::OntoTheBlackFloor,
       true},
      {"the last blue bag resting on the belt's far rail, a red bag still free", Blue::OnTheFarRail, true},
      {"the last blue bag held against the back of the belt's head", Blue::BehindTheBeltHead, true},
      {"the last blue bag resting on the floor beyond the queues", Blue::BeyondTheQueue, true},
      {"the last blue bag resting just within the carrier's reach", Blue::JustWithinReach, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Row(c.blue, c.lost);
  }
}

}  // namespace
