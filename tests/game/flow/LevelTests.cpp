// Level progression: the play order, the stored number, the fade, the tuning and the level check.

#include <climits>
#include <functional>
#include <set>

#include "engine/core/Application.h"
#include "engine/core/Settings.h"
#include "engine/tween/Tweens.h"
#include "game/HallFixture.h"
#include "game/characters/Player.h"
#include "game/flow/LevelCheck.h"
#include "game/flow/LevelManager.h"
#include "game/flow/LevelObject.h"

using namespace engine;
using gametest::HallTest;

namespace {

// Builds small levels in code and checks which one the level manager plays, how it starts and why
// it refuses one. Templates live in the dormant scene, and the manager copies the chosen one into
// the hall as soon as its object is activated, so the played level can be read without running a
// frame. The level's tuning and the fade need frames afterwards. The stored number persists across
// managers within a test, which lets a loop act as a series of scene loads. Refusals are read from
// the error log and from the view staying covered.
class LevelTest : public HallTest {
 protected:
  // A level template in the dormant scene: a LevelObject root with one section of `colour`.
  LevelObject& LevelTemplate(const std::string& name, int passengerCount = 4,
                             const std::string& colour = "Red") {
    SceneObject& root = dormant().CreateObject(name);
    LevelObject& level = root.AddComponent<LevelObject>();
    SceneObject& sectionObject = dormant().CreateObject("Section", &root.transform());
    // Section and area both carry the collector tag. The level check wants it on the section
    // itself and also on a direct child with a trigger collider.
    sectionObject.SetTag(colour + "Collector");
    SceneObject& area = dormant().CreateObject("Area", &sectionObject.transform());
    area.SetTag(colour + "Collector");
    area.AddComponent<BoxCollider>().isTrigger = true;
    SceneObject& stay = dormant().CreateObject("Stay", &sectionObject.transform());
    Section& section = sectionObject.AddComponent<Section>();
    // The default of 4 gives two passengers. Passing 2 gives none, which the level check refuses.
    section.passengerCount = passengerCount;
    section.elementPrefab = &BagTemplate(colour);
    section.stayPosition = &stay.transform();
    section.color = colour;
    return level;
  }

  // A LevelManager over `levels`, created the way a scene load creates it.
  LevelManager& StartLevels(const std::vector<LevelObject*>& levels) {
    SceneObject& object = SceneObject::Create("Levels");
    // Kept inactive while the list is filled. On an active object the manager would start as soon
    // as it is added and find an empty list.
    object.SetActive(false);
    LevelManager& manager = object.AddComponent<LevelManager>();
    for (LevelObject* level : levels) manager.levels.push_back(level);
    object.SetActive(true);
    return manager;
  }

  // Three names that equal their index, so a test can compare the played name with the stored
  // number.
  std::vector<LevelObject*> ThreeLevels() {
    return {&LevelTemplate("L0"), &LevelTemplate("L1"), &LevelTemplate("L2")};
  }

  // A refused or missing level leaves the reference empty, and the placeholder makes that readable
  // in a failed comparison.
  std::string Played(LevelManager& manager) {
    return manager.currentLevel ? manager.currentLevel->sceneObject().name() : "(none)";
  }
};

TEST_F(LevelTest, StoredNumberChoosesTheLevel) {
  struct Case {
    int stored;
    const char* played;
  };
  // First index, last index, and a negative number, which falls back to the first level.
  for (Case c : {Case{0, "L0"}, Case{2, "L2"}, Case{-3, "L0"}}) {
    SCOPED_TRACE(c.stored);
    Settings::Stored().SetInt(LevelManager::PrefsLevelKey, c.stored);
    LevelManager& manager = StartLevels(ThreeLevels());
    EXPECT_EQ(Played(manager), c.played);
    // Level and manager must both be gone before the next case. The frame lets the destruction
    // finish, so that no old section or manager is left in the hall.
    Destroy(manager.currentLevel->sceneObject());
    Destroy(manager.sceneObject());
    Frames(1);
  }
}

TEST_F(LevelTest, NoStoredValuePlaysTheFirstAndFadesOutInHalfASecond) {
  LevelManager& manager = StartLevels(ThreeLevels());
  EXPECT_EQ(Played(manager), "L0");
  // Three templates exist but only one section is registered: dormant templates do not join the
  // hub, only the level created from one does.
  EXPECT_EQ(hub->sections.size(), 1u) << "the level's section registered while it was created";
  EXPECT_EQ(fade->alpha(), 1.f);
  Seconds(0.25f);
  EXPECT_GT(fade->alpha(), 0.f);
  EXPECT_LT(fade->alpha(), 1.f);
  // While it is still fading, the cover goes on catching taps.
  EXPECT_TRUE(fade->raycastTarget);
  // Together with the first wait this makes 0.52 seconds, just past the half second of the fade.
  Seconds(0.27f);
  EXPECT_EQ(fade->alpha(), 0.f);
  EXPECT_FALSE(fade->raycastTarget) << "a finished fade lets taps through";
  EXPECT_EQ(manager.RunningRoutineCount(), 0u);
}

TEST_F(LevelTest, PastTheLastLevelEveryLoadShuffles) {
  // Valid indexes are 0 to 2, so 3 is the first number past the end.
  Settings::Stored().SetInt(LevelManager::PrefsLevelKey, 3);
  std::vector<LevelObject*> levels = ThreeLevels();
  std::set<std::vector<std::string>> orders;
  // An even shuffle of three levels has six orders, so eight loads would agree by chance about
  // once in 280,000 runs.
  for (int load = 0; load < 8; ++load) {
    LevelManager& manager = StartLevels(levels);
    std::vector<std::string> order;
    for (const auto& level : manager.playOrder()) order.push_back(level->sceneObject().name());
    EXPECT_EQ(order.size(), 3u);
    EXPECT_EQ(Played(manager), order.front());
    orders.insert(order);
    Destroy(manager.currentLevel->sceneObject());
    Destroy(manager.sceneObject());
    Frames(1);
  }
  EXPECT_GT(orders.size(), 1u) << "a fresh shuffle per load";
}

TEST_F(LevelTest, NextLevelStoresOneMoreAndReloads) {
  int loads = 0;
  // Takes the place of the real scene with a counter, so a reload can be seen without loading the
  // game's assets.
  engine().RegisterScene("Game", [&loads](Scene&) { ++loads; });
  struct Case {
    int before, after;
  };
  // The second row is the upper limit: one more would overflow, so the number stays at INT_MAX and
  // the scene is still reloaded.
  for (Case c : {Case{9, 10}, Case{INT_MAX, INT_MAX}}) {
    Settings::Stored().SetInt(LevelManager::PrefsLevelKey, c.before);
    LevelManager& manager = StartLevels(ThreeLevels());
    const int loadsBefore = loads;
    manager.NextLevel();
    EXPECT_EQ(Settings::Stored().GetInt(LevelManager::PrefsLevelKey), c.after);
    // The reload takes effect on the next frame, not inside the call.
    Frames(1);
    EXPECT_EQ(loads, loadsBefore + 1);
    // The counting scene is empty, so the hall has to be built again for the next manager.
    BuildHall();
  }
  Settings::Stored().SetInt(LevelManager::PrefsLevelKey, 9);
  LevelManager& manager = StartLevels(ThreeLevels());
  manager.ReplayLevel();
  Frames(1);
  EXPECT_EQ(Settings::Stored().GetInt(LevelManager::PrefsLevelKey), 9);
}

TEST_F(LevelTest, StoredLevelThatIsNoIntegerCountsAsZero) {
  // A value of the wrong type must neither stop the load nor pick a random level; it reads as 0
  // and is shown as level 1.
  Settings::Stored().SetString(LevelManager::PrefsLevelKey, "seven");
  EXPECT_EQ(LevelManager::StoredLevel(), 0);
  LevelManager& manager = StartLevels(ThreeLevels());
  EXPECT_EQ(Played(manager), "L0");
  ui->UpdateLevelTexts();
  EXPECT_EQ(winText->text, "Level 1 Completed");
  // A fraction is not rounded or cut to 2 either.
  Settings::Stored().SetFloat(LevelManager::PrefsLevelKey, 2.5f);
  EXPECT_EQ(LevelManager::StoredLevel(), 0);
}

TEST_F(LevelTest, DefaultTuningReachesBeltSpawnerRunnerAndAnimation) {
  LevelManager& manager = StartLevels({&LevelTemplate("Tuned")});
  // The level hands its tuning over on its first frame; before that the hall still has its own
  // values.
  Frames(1);
  (void)manager;
  EXPECT_FLOAT_EQ(ground->speed, -0.05f);
  EXPECT_FLOAT_EQ(beltAnimator->speed, 2.5f);
  EXPECT_FLOAT_EQ(spawner->spawnTime, 2.f);
  EXPECT_FLOAT_EQ(human->speed, 0.45f);
  EXPECT_EQ(Application::targetFrameRate(), 60);
}

TEST_F(LevelTest, EmptyLevelListLeavesTheViewCovered) {
  ExpectErrors();
  StartLevels({});
  // Twice the length of the fade, so a cover that is still opaque shows that the fade never began.
  Seconds(1.f);
  const std::vector<std::string> errors = log_.Texts(LogLevel::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("levels is empty"), std::string::npos) << errors[0];
  EXPECT_EQ(fade->alpha(), 1.f);
}

TEST_F(LevelTest, LevelThatCouldNeverEndIsRefusedByName) {
  // Passengers, but no passenger template in the scene: the check names the field.
  ExpectErrors();
  // Built with 5, the level has three passengers to create and no template to create them from.
  hub->passengerPrefabs.clear();
  LevelManager& manager = StartLevels({&LevelTemplate("Lonely", 5)});
  EXPECT_FALSE(manager.currentLevel);
  // The check comes before the level is created, so nothing of it has reached the hub.
  EXPECT_TRUE(hub->sections.empty());
  const std::vector<std::string> errors = log_.Texts(LogLevel::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("refused to start the level"), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find("passengerPrefabs"), std::string::npos) << errors[0];
  Seconds(1.f);
  EXPECT_EQ(fade->alpha(), 1.f);
}

TEST_F(LevelTest, LevelCheckNamesEachProblem) {
  const std::vector<Ref<Passenger>>& prefabs = hub->passengerPrefabs;
  // A correct template comes first, so the failures below are known to come from the one thing
  // each case changes.
  EXPECT_TRUE(CheckLevel(&LevelTemplate("Good"), "levels/Good", prefabs).ok);

  struct Case {
    const char* what;
    // A function and not a finished level, so each template is built only when its case runs.
    std::function<LevelObject&()> make;
    const char* expected;
  };
  const Case cases[] = {
      {"no section",
       [&]() -> LevelObject& { return dormant().CreateObject("Empty").AddComponent<LevelObject>(); },
       "levels/X: (root): -: the level has no Section"},
      {"no passengers anywhere", [&]() -> LevelObject& { return LevelTemplate("Bags", 2); },
       "levels/X: (root): passengerCount: no section has passengers"},
      {"bag of another colour",
       [&]() -> LevelObject& {
         LevelObject& level = LevelTemplate("Mixed");
         // The first child of the root is the section. Its tag and colour stay red, so only the
         // bag disagrees.
         level.transform().GetChild(0).sceneObject().GetComponent<Section>()->elementPrefab =
             &BagTemplate("Blue");
         return level;
       },
       "levels/X: Section: elementPrefab: the bag template is tagged \"Blue\", but the section serves "
       "\"Red\""},
      {"no bag template",
       [&]() -> LevelObject& {
         LevelObject& level = LevelTemplate("NoBag");
         level.transform().GetChild(0).sceneObject().GetComponent<Section>()->elementPrefab = nullptr;
         return level;
       },
       "levels/X: Section: elementPrefab: no bag template"},
      {"not a collector tag",
       [&]() -> LevelObject& {
         LevelObject& level = LevelTemplate("Untagged");
         // Drops the Collector ending, which leaves a tag meant for bags.
         level.transform().GetChild(0).sceneObject().SetTag("Red");
         return level;
       },
       "levels/X: Section: -: the section's tag \"Red\" is not a collector tag"},
      {"no collector trigger",
       [&]() -> LevelObject& {
         LevelObject& level = LevelTemplate("NoArea");
         // This is the area below the section. The section's own tag stays correct, which shows
         // that the tag on the section does not replace the one on the trigger.
         level.transform().GetChild(0).GetChild(0).sceneObject().SetTag("Untagged");
         return level;
       },
       "levels/X: Section: -: no direct child holds a trigger collider tagged \"RedCollector\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LevelCheckResult result = CheckLevel(&c.make(), "levels/X", prefabs);
    EXPECT_FALSE(result.ok);
    // A substring search, because a single fault may lead to further findings in the same message.
    EXPECT_NE(result.message().find(c.expected), std::string::npos) << result.message();
  }
  // A level that could not be loaded arrives as null and counts as a failed check.
  EXPECT_FALSE(CheckLevel(nullptr, "levels/X", prefabs).ok);
}

}  // namespace

namespace {

TEST_F(LevelTest, RefusalNamesTheLevelFile) {
  ExpectErrors();
  // Unlike the templates built in code, this one comes from an asset, so the refusal can name the
  // file it was loaded from.
  LevelObject* level = Assets().LoadTemplate<LevelObject>("levels/NoSection");
  // The file loads without trouble; it is the level check in the manager that has to turn it down.
  ASSERT_NE(level, nullptr);
  LevelManager& manager = StartLevels({level});
  EXPECT_FALSE(manager.currentLevel);
  const std::vector<std::string> errors = log_.Texts(LogLevel::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("refused to start the level levels/NoSection"), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find("levels/NoSection: (root): -: the level has no Section"), std::string::npos)
      << errors[0];
}

}  // namespace
