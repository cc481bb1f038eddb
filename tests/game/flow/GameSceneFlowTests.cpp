// The game end to end on the real scene and level files: the tap, the win, the loss, one end per
// level, the way to the next level, the play order, the tuning, and every shipped level checked.

#include <algorithm>
#include <filesystem>
#include <set>

#include "engine/animation/Animator.h"
#include "engine/ui/EventTrigger.h"
#include "support/GameSceneFixture.h"
#include "game/flow/LevelCheck.h"
#include "toolkit/ui/InputPanel.h"

using namespace engine;
using gametest::GameSceneTest;

namespace {

// Plays the shipped scene and level files through the fixture's helpers, then reads the outcome
// from the recorded analytics and haptics, the log, the visible panels and the stored settings. A
// test that plays loads the scene, taps to start, and moves bags and carrier frame by frame until
// the hub reports the level's end. Load has to come first, since belt, hub and levels belong to
// the scene, and a reload replaces them, so what was fetched earlier goes stale. The level check
// tests load the scene too, but judge level files without playing them.
class GameSceneFlowTest : public GameSceneTest {
 protected:
  Animator& beltAnimation() { return *hub().beltStraight->GetComponent<Animator>(); }

  // Serves every waiting passenger: carries the bags of each section's colour and stands in its
  // area until its queue is empty.
  void ServeEverySection() {
    // A copy, so the loop does not depend on the hub's own list while play goes on.
    std::vector<Ref<Section>> sections = hub().sections;
    for (const Ref<Section>& section : sections) {
      const std::string colour = section->color;
      // Read before serving starts, because the queue shrinks as bags are handed over; one bag is
      // collected per passenger.
      const size_t need = section->passengers.size();
      for (size_t i = 0; i < need; ++i) Bump(FreeBag(colour));
      StepInto(*section);
      // Allows 0.3 seconds per passenger and 0.1 to spare: a queue of four gets 1.3 seconds.
      Seconds(0.3f * static_cast<float>(need) + 0.1f);
      EXPECT_TRUE(section->passengers.empty()) << colour;
      // The last queue served ends the level, so the carrier is left standing in that area.
      if (hub().levelEnded()) return;
      StepOutOf(*section);
    }
  }
};

TEST_F(GameSceneFlowTest, TapStartsPlay) {
  Load();
  EXPECT_EQ(VisiblePanels(), std::vector<PanelType>{PanelType::TapToPlay});
  EXPECT_FALSE(belt().enabled());
  TapToPlay();

  const auto& events = RecordAnalytics().events;
  // Asserted, since the first event is read right after.
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, AnalyticsEvent::Kind::GameStarted);
  // Reported numbers count from 1, stored ones from 0.
  EXPECT_EQ(events[0].levelNumber, "1");
  EXPECT_EQ(RecordHaptics().pulses, std::vector<HapticPulse>{HapticPulse::Medium});
  // The gameplay panels (the counters, the feedback layer), the first level's tutorial, the input.
  EXPECT_EQ(VisiblePanels(), (std::vector<PanelType>{PanelType::Gameplay, PanelType::Gameplay, PanelType::Tutorial,
                                                     PanelType::Input}));
  EXPECT_TRUE(belt().enabled());
  EXPECT_TRUE(beltAnimation().enabled());
  EXPECT_EQ(spawner().RunningRoutineCount(), 1u);
  EXPECT_EQ(WinLevelText().text, "Level 1 Completed") << "the tap also refreshes the level texts";

  // The belt runs towards lower z, so half a second of play must leave it below this value.
  const float z = belt().transform().position().z;
  Seconds(0.5f);
  EXPECT_LT(belt().transform().position().z, z) << "the belt runs";
  EXPECT_EQ(EngineExtensions::InputPanel::Instance().GetComponent<EventTrigger>(), nullptr);
  Tap();
  EXPECT_EQ(RecordAnalytics().events.size(), 1u) << "a second tap starts nothing";
}

TEST_F(GameSceneFlowTest, ServingEveryPassengerWinsOnce) {
  Load();
  TapToPlay();
  ServeEverySection();

  // Exactly one finish is asserted before the last event is read as the win.
  ASSERT_EQ(Finished(), 1u);
  const AnalyticsEvent& finished = RecordAnalytics().events.back();
  EXPECT_TRUE(finished.levelComplete);
  EXPECT_EQ(finished.levelNumber, "1");
  EXPECT_EQ(finished.score, 0.f);
  EXPECT_EQ(VisiblePanels(), std::vector<PanelType>{PanelType::Win});
  EXPECT_EQ(InfoCount("LevelWin!"), 1u);
  EXPECT_TRUE(hub().confetti->activeSelf());
  // A win halts the hall: the belt's speed drops to zero, its animation is switched off and the
  // carrier has no routine left running.
  EXPECT_EQ(belt().speed, 0.f);
  EXPECT_FALSE(beltAnimation().enabled());
  EXPECT_EQ(carrier().RunningRoutineCount(), 0u);
  EXPECT_EQ(carrier().animator->currentStateName(), "Win");

  // The spawner goes on dropping the waiting bags onto the stopped belt; losing them ends nothing.
  Seconds(30.f);
  EXPECT_EQ(Finished(), 1u);
  EXPECT_EQ(InfoCount("LevelWin!"), 1u);
  EXPECT_EQ(InfoCount("LevelLose!"), 0u);
}

TEST_F(GameSceneFlowTest, LosingTheLastFreeBagLosesOnceAndALaterLossChangesNothing) {
  Load();
  // The level hands its own spawn time to the spawner in the first frame, so an override made
  // earlier would be replaced.
  Frames(1);  // the level's tuning is in
  spawner().spawnTime = 25.f;  // the second bag comes after the first is lost
  Ref<Element> second = hub().elements[1];
  TapToPlay();

  // At 60 frames a second this allows 24 seconds, one less than the spawn time of 25, so the end
  // seen here comes from the first bag alone.
  for (int frame = 0; frame < 60 * 24 && !hub().levelEnded(); ++frame) Frames(1);
  ASSERT_TRUE(hub().levelEnded()) << "the first bag rode the belt off its end";
  ASSERT_EQ(Finished(), 1u);
  EXPECT_FALSE(RecordAnalytics().events.back().levelComplete);
  EXPECT_EQ(RecordAnalytics().events.back().levelNumber, "1");
  EXPECT_EQ(VisiblePanels(), std::vector<PanelType>{PanelType::Lose});
  EXPECT_EQ(LoseReasonText().text, "A bag fell off the belt");
  EXPECT_EQ(InfoCount("LevelLose!"), 1u);
  EXPECT_EQ(belt().speed, 0.f);
  EXPECT_FALSE(hub().confetti->activeSelf());
  EXPECT_EQ(carrier().animator->currentStateName(), "Fail");

  // The second bag drops onto the stopped belt and is lost too: no second end.
  for (int frame = 0; frame < 60 * 30 && !second->sceneObject().activeSelf(); ++frame) Frames(1);
  ASSERT_TRUE(second->sceneObject().activeSelf());
  // The rise in light pulses shows that the second loss was noticed; without it, the unchanged end
  // counts would also hold for a bag that was never lost.
  const size_t light =
      std::count(RecordHaptics().pulses.begin(), RecordHaptics().pulses.end(), HapticPulse::Light);
  // The belt stands still after the end and cannot carry the bag off, so it is moved by hand.
  second->transform().SetPosition(Vector3(0.f, -4.f, 5.f));  // into the volume under the hall
  Frames(3);
  EXPECT_GT(std::count(RecordHaptics().pulses.begin(), RecordHaptics().pulses.end(), HapticPulse::Light),
            light);
  EXPECT_EQ(Finished(), 1u);
  EXPECT_EQ(InfoCount("LevelLose!"), 1u);
  // One medium pulse belongs to the starting tap and one to the loss; the second bag adds none.
  EXPECT_EQ(std::count(RecordHaptics().pulses.begin(), RecordHaptics().pulses.end(), HapticPulse::Medium), 2);
}

// A win is kept the moment it happens: a start after quitting on the win panel plays the next
// level, whatever way the player leaves that panel.
TEST_F(GameSceneFlowTest, AWinIsKeptWhenThePlayerQuitsOnTheWinPanel) {
  enum class Then { Quit, NextThenQuit, ReplayThenQuit };
  struct Case {
    const char* what;
    Then then;
    const char* played;  // after the start that follows
    int stored;
  };
  // A bare quit and Next lead to the same place, Level02 with 1 stored: Next makes the step at
  // once, otherwise the following start has to make it. Replaying gives the step up and stays on
  // Level01 with 0.
  const Case cases[] = {
      {"quit on the win panel", Then::Quit, "Level02", 1},
      {"Next, then quit", Then::NextThenQuit, "Level02", 1},
      {"a replay of the won level, then quit", Then::ReplayThenQuit, "Level01", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Load(0);
    TapToPlay();
    ServeEverySection();
    ASSERT_TRUE(hub().levelEnded() && hub().passengers.empty());
    EXPECT_EQ(Settings::Stored().GetInt(LevelManager::PrefsLevelKey), 0) << "Level is Next's to move on";
    EXPECT_EQ(Settings::Stored().GetInt(LevelManager::PrefsLevelWonKey), 0);
    if (c.then == Then::NextThenQuit) levels().NextLevel();
    if (c.then == Then::ReplayThenQuit) levels().ReplayLevel();
    Frames(1);  // the frame's end writes the stored settings

    // A new process on the same data folder.
    RestartEngine();
    // The set-up is repeated for the new engine before Load; what carries over from the earlier
    // run is the stored settings.
    RecordHaptics();
    RecordAnalytics();
    RegisterGameTypes();
    engine().AddSubsystem<AssetStore>(BELTWAY_ASSETS_DIR);
    engine().AddSubsystem<EventSystem>();
    ASSERT_EQ(RegisterSceneAsset(engine(), "scenes/Game"), 0);
    Load();
    EXPECT_EQ(levels().currentLevel->sceneObject().name(), c.played);
    EXPECT_EQ(Settings::Stored().GetInt(LevelManager::PrefsLevelKey), c.stored);
    TapToPlay();
    EXPECT_EQ(RecordAnalytics().events.back().levelNumber, std::to_string(c.stored + 1));
  }
}

TEST_F(GameSceneFlowTest, NextLevelFromNineStoresTenAndReloadsWithFreshLists) {
  Load(9);
  // This reference turns false once its object is gone, which shows that the reload built a new
  // hub.
  Ref<GameManager> before = &hub();
  EXPECT_EQ(levels().currentLevel->sceneObject().name(), "Level10");
  levels().NextLevel();
  EXPECT_EQ(Settings::Stored().GetInt(LevelManager::PrefsLevelKey), 10);
  Frames(1);
  EXPECT_FALSE(before) << "the scene was replaced";
  EXPECT_EQ(levels().currentLevel->sceneObject().name(), "Level11");
  // Level11 has 4 sections with 7 bags and 5 passengers each, so 28 and 20; entries kept from the
  // previous scene would raise these counts.
  EXPECT_EQ(hub().sections.size(), 4u);
  EXPECT_EQ(hub().elements.size(), 4u * 7u);
  EXPECT_EQ(hub().passengers.size(), 4u * 5u);
  EXPECT_TRUE(hub().activeElements.empty());
  EXPECT_FALSE(hub().levelEnded());

  levels().ReplayLevel();
  Frames(1);
  EXPECT_EQ(Settings::Stored().GetInt(LevelManager::PrefsLevelKey), 10);
  EXPECT_EQ(levels().currentLevel->sceneObject().name(), "Level11");
}

TEST_F(GameSceneFlowTest, AuthoredOrderThenAFreshShufflePerLoad) {
  Load();
  const size_t count = levels().levels.size();
  ASSERT_GE(count, 2u);
  // First, second and last place: up to count - 1 the stored number is an index into the authored
  // list. From count on, the order is shuffled.
  for (int stored : {0, 1, static_cast<int>(count) - 1}) {
    Load(stored);
    const std::string expected = levels().levels[static_cast<size_t>(stored)]->sceneObject().name();
    EXPECT_EQ(levels().currentLevel->sceneObject().name(), expected) << stored;
  }
  std::set<std::vector<std::string>> orders;
  // Two shuffles may agree by chance, so the test asks only that the four orders are not all the
  // same.
  for (int load = 0; load < 4; ++load) {
    Load(static_cast<int>(count));
    std::vector<std::string> order;
    for (const auto& level : levels().playOrder()) order.push_back(level->sceneObject().name());
    EXPECT_EQ(order.size(), count);
    EXPECT_EQ(levels().currentLevel->sceneObject().name(), order.front());
    orders.insert(order);
  }
  EXPECT_GT(orders.size(), 1u) << "every load shuffles anew";
}

TEST_F(GameSceneFlowTest, DefaultTuningReachesTheHall) {
  Load();
  LevelObject& level = *levels().currentLevel;
  // The first level may carry its own tuning, so the class defaults are copied over it before the
  // frame that passes them to the hall.
  const LevelObject defaults;
  level.spawnTime = defaults.spawnTime;
  level.beltSpeed = defaults.beltSpeed;
  level.playerSpeed = defaults.playerSpeed;
  Frames(1);  // the level starts
  EXPECT_FLOAT_EQ(belt().speed, -0.05f);
  EXPECT_FLOAT_EQ(hub().beltStraight->GetComponent<Animator>()->speed, 2.5f);
  EXPECT_FLOAT_EQ(spawner().spawnTime, 2.f);
  EXPECT_FLOAT_EQ(carrier().speed, 0.45f);
}

TEST_F(GameSceneFlowTest, EveryShippedLevelPassesTheLevelCheck) {
  Load();
  size_t checked = 0;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::filesystem::path(BELTWAY_ASSETS_DIR) / "levels")) {
    if (entry.path().extension() != ".json") continue;
    const std::string name = "levels/" + entry.path().stem().string();
    // The passenger templates come from the loaded scene, which is why a test about files loads it
    // first.
    const LevelCheckResult result = CheckLevelAsset(name, hub().passengerPrefabs);
    EXPECT_TRUE(result.ok) << result.message();
    ++checked;
  }
  // A file the scene does not list, or a listed level without a file, makes the two counts differ.
  EXPECT_EQ(checked, levels().levels.size()) << "every level file is in the scene's list";
}

TEST_F(GameSceneFlowTest, BrokenLevelFileIsRefusedWithFileObjectPathFieldAndReason) {
  ExpectErrors();
  Load();
  // A separate store reads the faulty levels from the test folder, apart from the shipped ones.
  AssetStore testAssets(BELTWAY_TEST_ASSETS_DIR);
  const LevelCheckResult broken = CheckLevelAsset("levels/BrokenCount", hub().passengerPrefabs, &testAssets);
  EXPECT_FALSE(broken.ok);
  EXPECT_NE(broken.message().find("levels/BrokenCount"), std::string::npos) << broken.message();
  bool named = false;
  // File, object and field must stand in one and the same line; spread over several they do not
  // count.
  for (const std::string& line : log_.Texts(LogLevel::Error))
    named = named || (line.find("BrokenCount.json") != std::string::npos &&
                      line.find("RedSection") != std::string::npos &&
                      line.find("passengerCount") != std::string::npos);
  EXPECT_TRUE(named) << "the loader names the file, the object path and the field";

  const LevelCheckResult empty = CheckLevelAsset("levels/NoSection", hub().passengerPrefabs, &testAssets);
  EXPECT_FALSE(empty.ok);
  // The parts are file, object path, field and reason; "(root)" is the level's own object and "-"
  // means that no single field is named.
  EXPECT_NE(empty.message().find("levels/NoSection: (root): -: the level has no Section"), std::string::npos)
      << empty.message();
}

}  // namespace
