// The hub: start of play, the win and fail checks, and one end per level.

#include <climits>
#include <string>

#include "engine/core/Settings.h"
#include "engine/physics/RigidBody.h"
#include "game/HallFixture.h"
#include "game/flow/Analytics.h"
#include "game/flow/LevelManager.h"

using namespace engine;
using gametest::HallTest;

namespace {

// Drives the hub through the start, win and loss of a level and reads the results from recorded
// analytics, haptic pulses, visible panels and log lines. A start sends one event and an end sends
// another, so a finished level has its result at index 1. The win and fail checks share one ended
// state: whichever succeeds first closes the level, and later checks have no effect. Records are
// cleared between phases where a test counts just what follows.
class GameFlowTest : public HallTest {};

TEST_F(GameFlowTest, StartGameRunsItsStepsOnce) {
  Section& red = AddSection("Red", 4);
  (void)red;
  // Lets the hall's objects run a frame before the start, as they would while waiting for the tap.
  Frames(1);
  hub->StartGame();

  const auto& events = RecordAnalytics().events;
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, AnalyticsEvent::Kind::GameStarted);
  EXPECT_EQ(events[0].levelNumber, "1");
  EXPECT_TRUE(events[0].eventProperties.is_null() || events[0].eventProperties.empty());
  EXPECT_EQ(RecordHaptics().pulses, std::vector<HapticPulse>{HapticPulse::Medium});
  EXPECT_EQ(VisiblePanels(), (std::vector<PanelType>{PanelType::Gameplay, PanelType::Input}));
  EXPECT_TRUE(ground->enabled());
  EXPECT_TRUE(beltAnimator->enabled());
  EXPECT_EQ(spawner->RunningRoutineCount(), 1u);
  EXPECT_EQ(human->RunningRoutineCount(), 2u);  // movement and steering

  // The binding is looked up a frame after the start, not directly after the call.
  Frames(1);
  EXPECT_EQ(input->GetComponent<EventTrigger>(), nullptr) << "the tap binding goes with the start";
}

// The analytics event and the panels' texts carry the same number, without overflow at the top.
TEST_F(GameFlowTest, ShownLevelIsStoredNumberPlusOne) {
  struct Case {
    int stored;
    const char* shown;
  };
  // INT_MAX is the edge case: adding one in int would overflow, so the shown level has to come
  // from a wider type.
  for (Case c : {Case{4, "5"}, Case{INT_MAX, "2147483648"}}) {
    SCOPED_TRACE(c.shown);
    Settings::Stored().SetInt(LevelManager::PrefsLevelKey, c.stored);
    EXPECT_EQ(std::to_string(LevelManager::ShownLevel()), c.shown);
    // StartGame sends an event on every pass of this loop, so the former case's event must go
    // before the count.
    RecordAnalytics().events.clear();
    hub->StartGame();
    ASSERT_EQ(RecordAnalytics().events.size(), 1u);
    EXPECT_EQ(RecordAnalytics().events[0].levelNumber, c.shown);
    ui->UpdateLevelTexts();
    EXPECT_EQ(loseText->text, std::string("Level ") + c.shown + " Failed");
  }
}

TEST_F(GameFlowTest, WinEndsTheLevelOnce) {
  // With no passenger waiting, the win check succeeds at once.
  AddSection("Red", 2);  // bags, no passengers
  hub->StartGame();
  // Speed and velocity are given non-zero values here so that the zeros checked after the win show
  // a real stop.
  ground->speed = -0.05f;
  // Drops the pulse of the start, so the one counted below belongs to the win.
  RecordHaptics().pulses.clear();
  human->rb->SetVelocity(Vector3(1.f, 0.f, 0.f));

  hub->CheckLevelWin();

  const auto& events = RecordAnalytics().events;
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1].kind, AnalyticsEvent::Kind::GameFinished);
  EXPECT_TRUE(events[1].levelComplete);
  EXPECT_EQ(events[1].score, 0.f);
  EXPECT_EQ(events[1].levelNumber, "1");
  EXPECT_EQ(RecordHaptics().pulses, std::vector<HapticPulse>{HapticPulse::Medium});
  EXPECT_EQ(VisiblePanels(), std::vector<PanelType>{PanelType::Win});
  EXPECT_EQ(human->RunningRoutineCount(), 0u);
  EXPECT_TRUE(confetti->activeSelf());
  EXPECT_EQ(ground->speed, 0.f);
  EXPECT_FALSE(beltAnimator->enabled());
  EXPECT_EQ(human->rb->velocity(), Vector3::zero());
  EXPECT_EQ(InfoCount("LevelWin!"), 1u);
  EXPECT_TRUE(hub->levelEnded());

  // Late checks change nothing: one finished event, one pulse, one line per level.
  hub->CheckLevelWin();
  hub->CheckLevelFail();
  EXPECT_EQ(RecordAnalytics().events.size(), 2u);
  EXPECT_EQ(RecordHaptics().pulses.size(), 1u);
  EXPECT_EQ(InfoCount("LevelWin!"), 1u);
  EXPECT_EQ(InfoCount("LevelLose!"), 0u);
}

// No sections means no waiting passengers, so the check wins, even though the level was never
// started.
TEST_F(GameFlowTest, WinCheckWithoutSectionsWins) {
  hub->CheckLevelWin();
  EXPECT_EQ(InfoCount("LevelWin!"), 1u);
}

TEST_F(GameFlowTest, LossEndsTheLevelOnceEvenWhenMoreBagsAreLost) {
  // A count of 3 leaves one passenger waiting; without one, losing the last bag would not be a
  // loss.
  AddSection("Blue", 3);
  hub->StartGame();
  ground->speed = -0.05f;
  Element& bag = ReleaseBag("Blue", Vector3(5.f, 1.f, 5.f));
  RecordHaptics().pulses.clear();

  bag.OnTriggerEnter(*bag.col);  // the only free bag is lost

  const auto& events = RecordAnalytics().events;
  ASSERT_EQ(events.size(), 2u);
  EXPECT_FALSE(events[1].levelComplete);
  EXPECT_EQ(events[1].levelNumber, "1");
  // The order matters: the lost bag gives the light pulse first, and the fail check it sets off
  // then ends the level with the medium one.
  EXPECT_EQ(RecordHaptics().pulses, (std::vector<HapticPulse>{HapticPulse::Light, HapticPulse::Medium}));
  EXPECT_EQ(VisiblePanels(), std::vector<PanelType>{PanelType::Lose});
  EXPECT_FALSE(confetti->activeSelf());
  EXPECT_EQ(ground->speed, 0.f);
  EXPECT_FALSE(beltAnimator->enabled());
  EXPECT_EQ(human->RunningRoutineCount(), 0u);
  EXPECT_EQ(InfoCount("LevelLose!"), 1u);

  // A bag released onto the stopped belt and lost afterwards brings no second end.
  Element& late = ReleaseBag("Blue", Vector3(6.f, 1.f, 5.f));
  // With the list empty and a passenger still waiting, the conditions for a loss hold again, so
  // only the ended state prevents a second one.
  hub->activeElements.clear();
  late.OnTriggerEnter(*late.col);
  EXPECT_EQ(RecordAnalytics().events.size(), 2u);
  EXPECT_EQ(InfoCount("LevelLose!"), 1u);
  EXPECT_EQ(PulseCount(HapticPulse::Medium), 1u);
  EXPECT_EQ(PulseCount(HapticPulse::Light), 2u) << "the lost bag still pulses";
}

// Whether a lost bag ends the level, by what else is in the roster.
TEST_F(GameFlowTest, FailCheckCountsOnlyFreeBagsWhilePassengersWait) {
  struct Case {
    const char* what;
    int otherFreeBags;
    int passengerCount;
    bool carrying;
    bool lost;
  };
  // A loss needs a waiting passenger and no free bag left. Case one has 3 - 2 = 1 passenger but
  // another free bag; case two has no free bag but 2 - 2 = 0 passengers; case three has 4 - 2 = 2
  // passengers and just a carried bag, so it loses.
  const Case cases[] = {
      {"another free bag keeps the level alive", 1, 3, false, false},
      {"every passenger served: no loss", 0, 2, false, false},
      {"carried and waiting bags do not keep it alive", 0, 4, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // An ended level stays ended, so each case gets a new engine, and with it the types, the asset
    // store and the hall are set up again.
    RestartEngine();
    RegisterGameTypes();
    engine().AddSubsystem<AssetStore>(BELTWAY_TEST_ASSETS_DIR);
    // These lists belong to the previous hall and must be emptied before BuildHall makes the next
    // one.
    bagTemplates.clear();
    panels.clear();
    BuildHall();
    // InfoCount reads this log, so lines from the former case would spoil the count.
    log_.Clear();
    AddSection("Green", c.passengerCount);
    if (c.carrying) Carry("Green");
    for (int i = 0; i < c.otherFreeBags; ++i) ReleaseBag("Green", Vector3(3.f + i, 1.f, 0.f));
    Element& lost = ReleaseBag("Green", Vector3(8.f, 1.f, 0.f));
    lost.OnTriggerEnter(*lost.col);
    EXPECT_EQ(InfoCount("LevelLose!"), c.lost ? 1u : 0u);
    EXPECT_EQ(hub->levelEnded(), c.lost);
  }
}

// The first call passes an int and the second a float, and both are recorded as float. These calls
// bypass the hub, so its rule of one end per level does not apply and both events arrive.
TEST_F(GameFlowTest, IntegerScoreReachesTheSdkAsFloat) {
  Analytics::SendLevelComplete("3", 0, true);
  Analytics::SendLevelComplete("3", 2.5f, false);
  const auto& events = RecordAnalytics().events;
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].score, 0.f);
  EXPECT_EQ(events[0].levelNumber, "3");
  EXPECT_EQ(events[1].score, 2.5f);
  EXPECT_FALSE(events[1].levelComplete);
}

}  // namespace
