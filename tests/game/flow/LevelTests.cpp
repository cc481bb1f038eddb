// Level progression: the play order, the stored number, the fade, the tuning and the level check.

#include <algorithm>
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

// Builds small levels in code, starts a LevelManager over them in the fixture's hall, and checks
// which level is played, what is stored, how the view fades and where the tuning goes. The levels
// are templates in the dormant scene; the manager plays a separate object made from one, whose
// sections register with the hub. The stored number, the passenger templates and the level list
// must be in place before the manager is activated, because it chooses and checks the level at
// that moment. The table of faulty levels skips the manager and passes templates straight to the
// level check.
class LevelTest : public HallTest {
 protected:
  // A level template in the dormant scene: a LevelObject root with one section of `colour`.
  LevelObject& LevelTemplate(const std::string& name, int passengerCount = 4,
                             const std::string& colour = "Red") {
    SceneObject& root = dormant().CreateObject(name);
    LevelObject& level = root.AddComponent<LevelObject>();
    // The default count of 4 gives the section a queue. Small counts do not: the check's cases use
    // 2 and 0 for sections without passengers.
    AddSection(level, "Section", passengerCount, colour);
    return level;
  }

  // A section of `colour` under the level's root: its collector tag, a trigger area tagged alike
  // as its first child, a stay point, and bags of its colour.
  Section& AddSection(LevelObject& level, const std::string& name, int passengerCount,
                      const std::string& colour) {
    SceneObject& sectionObject = dormant().CreateObject(name, &level.transform());
    sectionObject.SetTag(colour + "Collector");
    // Created before the stay point so that it is child 0, where the check's cases reach for it.
    SceneObject& area = dormant().CreateObject("Area", &sectionObject.transform());
    // The check looks for a trigger collider on a direct child with the section's own tag, so both
    // tags are built from the same colour.
    area.SetTag(colour + "Collector");
    area.AddComponent<BoxCollider>().isTrigger = true;
    SceneObject& stay = dormant().CreateObject("Stay", &sectionObject.transform());
    Section& section = sectionObject.AddComponent<Section>();
    section.passengerCount = passengerCount;
    section.elementPrefab = &BagTemplate(colour);
    section.stayPosition = &stay.transform();
    section.color = colour;
    return section;
  }

  // A LevelManager over `levels`, created the way a scene load creates it.
  LevelManager& StartLevels(const std::vector<LevelObject*>& levels) {
    SceneObject& object = SceneObject::Create("Levels");
    // Kept inactive while the list is filled. Activation starts the manager, and on an active
    // object it would start with no levels and report an empty list.
    object.SetActive(false);
    LevelManager& manager = object.AddComponent<LevelManager>();
    for (LevelObject* level : levels) manager.levels.push_back(level);
    // The level is chosen and created during this call, so callers can read currentLevel as soon
    // as they have the manager.
    object.SetActive(true);
    return manager;
  }

  std::vector<LevelObject*> ThreeLevels() {
    // Each name carries the level's place in the list, so the name played shows which index was
    // chosen.
    return {&LevelTemplate("L0"), &LevelTemplate("L1"), &LevelTemplate("L2")};
  }

  std::string Played(LevelManager& manager) {
    // A refused level leaves no current level; the placeholder turns that into a readable
    // mismatch.
    return manager.currentLevel ? manager.currentLevel->sceneObject().name() : "(none)";
  }
};

TEST_F(LevelTest, StoredNumberChoosesTheLevel) {
  struct Case {
    int stored;
    const char* played;
  };
  // The first and last places are used as they are, and a number below zero falls back to the
  // first level.
  for (Case c : {Case{0, "L0"}, Case{2, "L2"}, Case{-3, "L0"}}) {
    SCOPED_TRACE(c.stored);
    Settings::Stored().SetInt(LevelManager::PrefsLevelKey, c.stored);
    LevelManager& manager = StartLevels(ThreeLevels());
    EXPECT_EQ(Played(manager), c.played);
    // The level and the manager are destroyed separately, and a frame passes, so that the next
    // case starts without the previous level.
    Destroy(manager.currentLevel->sceneObject());
    Destroy(manager.sceneObject());
    Frames(1);
  }
}

TEST_F(LevelTest, NoStoredValuePlaysTheFirstAndFadesOutInHalfASecond) {
  LevelManager& manager = StartLevels(ThreeLevels());
  EXPECT_EQ(Played(manager), "L0");
  EXPECT_EQ(hub->sections.size(), 1u) << "the level's section registered while it was created";
  EXPECT_EQ(fade->alpha(), 1.f);
  // Halfway through the fade: the view is partly covered and still catches taps.
  Seconds(0.25f);
  EXPECT_GT(fade->alpha(), 0.f);
  EXPECT_LT(fade->alpha(), 1.f);
  EXPECT_TRUE(fade->raycastTarget);
  // Together with the 0.25 seconds above this makes 0.52, just past the half second.
  Seconds(0.27f);
  EXPECT_EQ(fade->alpha(), 0.f);
  EXPECT_FALSE(fade->raycastTarget) << "a finished fade lets taps through";
  EXPECT_EQ(manager.RunningRoutineCount(), 0u);
}

TEST_F(LevelTest, PastTheLastLevelEveryLoadShuffles) {
  // Three levels have the indexes 0 to 2, so 3 is the first number past the list.
  Settings::Stored().SetInt(LevelManager::PrefsLevelKey, 3);
  std::vector<LevelObject*> levels = ThreeLevels();
  std::set<std::vector<std::string>> orders;
  // Three levels can be ordered in 6 ways. If all were equally likely, eight loads would agree
  // about once in 280,000 runs (6 to the power of 7).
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
  // The scene registered here builds nothing and just counts how often it is loaded.
  engine().RegisterScene("Game", [&loads](Scene&) { ++loads; });
  struct Case {
    int before, after;
  };
  // 9 becomes 10, but the largest int stays as it is, since adding one would overflow.
  for (Case c : {Case{9, 10}, Case{INT_MAX, INT_MAX}}) {
    Settings::Stored().SetInt(LevelManager::PrefsLevelKey, c.before);
    LevelManager& manager = StartLevels(ThreeLevels());
    const int loadsBefore = loads;
    manager.NextLevel();
    EXPECT_EQ(Settings::Stored().GetInt(LevelManager::PrefsLevelKey), c.after);
    Frames(1);
    EXPECT_EQ(loads, loadsBefore + 1);
    // The reload replaced the hall with the empty scene, so it is built again before the next
    // manager starts.
    BuildHall();
  }
  Settings::Stored().SetInt(LevelManager::PrefsLevelKey, 9);
  LevelManager& manager = StartLevels(ThreeLevels());
  // A replay reloads too, but must leave the stored 9 alone.
  manager.ReplayLevel();
  Frames(1);
  EXPECT_EQ(Settings::Stored().GetInt(LevelManager::PrefsLevelKey), 9);
}

TEST_F(LevelTest, StoredLevelThatIsNoIntegerCountsAsZero) {
  // Text under the key reads as 0, so the first level is played and the win text says level 1.
  Settings::Stored().SetString(LevelManager::PrefsLevelKey, "seven");
  EXPECT_EQ(LevelManager::StoredLevel(), 0);
  LevelManager& manager = StartLevels(ThreeLevels());
  EXPECT_EQ(Played(manager), "L0");
  ui->UpdateLevelTexts();
  EXPECT_EQ(winText->text, "Level 1 Completed");
  // A fraction is not cut down to 2; a value of the wrong type counts as 0.
  Settings::Stored().SetFloat(LevelManager::PrefsLevelKey, 2.5f);
  EXPECT_EQ(LevelManager::StoredLevel(), 0);
}

TEST_F(LevelTest, DefaultTuningReachesBeltSpawnerRunnerAndAnimation) {
  LevelManager& manager = StartLevels({&LevelTemplate("Tuned")});
  // The tuning reaches the hall in the level's first frame, not while the manager is being
  // activated.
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
  // Twice the length of the fade, so a full alpha afterwards means that it never began.
  Seconds(1.f);
  const std::vector<std::string> errors = log_.Texts(LogLevel::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("levels is empty"), std::string::npos) << errors[0];
  EXPECT_EQ(fade->alpha(), 1.f);
}

TEST_F(LevelTest, LevelThatCouldNeverEndIsRefusedByName) {
  // Passengers, but no passenger template in the scene: the check names the field.
  ExpectErrors();
  // Cleared before the manager starts, because the check reads these templates at that moment.
  hub->passengerPrefabs.clear();
  LevelManager& manager = StartLevels({&LevelTemplate("Lonely", 5)});
  EXPECT_FALSE(manager.currentLevel);
  // A refused level leaves nothing behind in the hub.
  EXPECT_TRUE(hub->sections.empty());
  const std::vector<std::string> errors = log_.Texts(LogLevel::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("refused to start the level"), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find("passengerPrefabs"), std::string::npos) << errors[0];
  Seconds(1.f);
  EXPECT_EQ(fade->alpha(), 1.f);
}

TEST_F(LevelTest, LevelCheckRefusesWhatCannotEndAndWarnsOfTheRest) {
  const std::vector<Ref<Passenger>>& prefabs = hub->passengerPrefabs;
  {
    // The unchanged template passes without a warning, so whatever a case below reports comes from
    // its own change.
    const LevelCheckResult good = CheckLevel(&LevelTemplate("Good"), "levels/Good", prefabs);
    EXPECT_TRUE(good.ok);
    EXPECT_TRUE(good.warnings.empty()) << good.warnings.front();
  }
  // A level with one served Red section and a second section `Other`, changed by `change`.
  const auto withOther = [&](int passengerCount, std::function<void(Section&)> change) {
    // The returned function runs later, in the loop over the cases, so it holds copies of the
    // count and the change; references to these parameters would dangle by then.
    return [this, passengerCount, change]() -> LevelObject& {
      // The Red section keeps its queue, so the level can end, and a fault in the Blue section is
      // only worth a warning.
      LevelObject& level = LevelTemplate("Two");
      change(AddSection(level, "Other", passengerCount, "Blue"));
      return level;
    };
  };
  const auto first = [](LevelObject& level) -> Section& {
    return *level.transform().GetChild(0).sceneObject().GetComponent<Section>();
  };

  struct Case {
    const char* what;
    // Run inside the loop, so each template is built under its own case's trace.
    std::function<LevelObject&()> make;
    bool refused;
    const char* expected;
  };
  // The same fault weighs differently by section: a missing collector tag, a missing trigger or an
  // unknown bag colour refuses the level where passengers wait, but only warns where none do. Bags
  // of another hall colour warn even in a served section.
  const Case cases[] = {
      {"no section",
       [&]() -> LevelObject& { return dormant().CreateObject("Empty").AddComponent<LevelObject>(); }, true,
       "levels/X: (root): -: the level has no Section"},
      {"no passengers anywhere", [&]() -> LevelObject& { return LevelTemplate("Bags", 2); }, true,
       "levels/X: (root): passengerCount: no section has passengers"},
      {"no bag template",
       [&]() -> LevelObject& {
         LevelObject& level = LevelTemplate("NoBag");
         first(level).elementPrefab = nullptr;
         return level;
       },
       true, "levels/X: Section: elementPrefab: no bag template"},
      {"served section without a collector tag",
       [&]() -> LevelObject& {
         LevelObject& level = LevelTemplate("Untagged");
         // The colour alone is not enough; a collector tag has the form "RedCollector".
         first(level).sceneObject().SetTag("Red");
         return level;
       },
       true, "levels/X: Section: -: the section's tag \"Red\" is not a collector tag"},
      {"served section without a collector trigger",
       [&]() -> LevelObject& {
         LevelObject& level = LevelTemplate("NoArea");
         // The first child is the section, the second its area. The collider is still a trigger,
         // but under the wrong tag it does not count.
         level.transform().GetChild(0).GetChild(0).sceneObject().SetTag("Untagged");
         return level;
       },
       true, "levels/X: Section: -: no direct child holds a trigger collider tagged \"RedCollector\""},
      {"served section whose bags are no hall colour",
       [&]() -> LevelObject& {
         LevelObject& level = LevelTemplate("Grey");
         first(level).elementPrefab = &BagTemplate("Grey");
         return level;
       },
       true, "levels/X: Section: elementPrefab: the bag template is tagged \"Grey\", no colour of the hall"},
      {"bags of another colour",
       [&]() -> LevelObject& {
         LevelObject& level = LevelTemplate("Mixed");
         // Blue is a colour of the hall, unlike Grey above, so the mismatch with the Red queue is
         // a warning and not a refusal.
         first(level).elementPrefab = &BagTemplate("Blue");
         return level;
       },
       false,
       "levels/X: Section: elementPrefab: the bag template is tagged \"Blue\", but the section serves "
       "\"Red\""},
      {"section without passengers and without a collector tag",
       withOther(2, [](Section& other) { other.sceneObject().SetTag("Untagged"); }), false,
       "levels/X: Other: -: the section's tag \"Untagged\" is not a collector tag"},
      {"section without passengers and without a collector trigger",
       withOther(0,
                 [](Section& other) {
                   // The reverse of the retagged area: the tag is right, but the collider is no
                   // trigger.
                   other.transform().GetChild(0).sceneObject().GetComponent<BoxCollider>()->isTrigger = false;
                 }),
       false, "levels/X: Other: -: no direct child holds a trigger collider tagged \"BlueCollector\""},
      {"section without passengers whose bags are no hall colour",
       withOther(2, [this](Section& other) { other.elementPrefab = &BagTemplate("Grey"); }), false,
       "levels/X: Other: elementPrefab: the bag template is tagged \"Grey\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const LevelCheckResult result = CheckLevel(&c.make(), "levels/X", prefabs);
    EXPECT_EQ(result.ok, !c.refused) << result.message();
    // A refusal is looked for among the problems, anything milder among the warnings.
    const std::vector<std::string>& lines = c.refused ? result.problems : result.warnings;
    const bool named = std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
      return line.find(c.expected) != std::string::npos;
    });
    EXPECT_TRUE(named) << "problems:\n" << result.message() << "\nwarnings: " << result.warnings.size();
    if (!c.refused) {
      // Each milder fault must give exactly one warning; for a refused level, further problems may
      // stand beside the expected one.
      EXPECT_EQ(result.warnings.size(), 1u);
    }
  }
  // A null level is refused as well, with no template to look into.
  EXPECT_FALSE(CheckLevel(nullptr, "levels/X", prefabs).ok);
}

TEST_F(LevelTest, WarnedLevelIsPlayedAndItsWarningLogged) {
  // Blue bags for the Red queue: pooled, they serve Blue queues, so the level still ends.
  LevelObject& level = LevelTemplate("Mixed");
  level.transform().GetChild(0).sceneObject().GetComponent<Section>()->elementPrefab = &BagTemplate("Blue");
  LevelManager& manager = StartLevels({&level});
  ASSERT_TRUE(manager.currentLevel);
  EXPECT_EQ(hub->sections.size(), 1u);
  // All four bags are pooled although their colour differs from the section's.
  EXPECT_EQ(hub->elements.size(), 4u);
  const std::vector<std::string> warnings = log_.Texts(LogLevel::Warning);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find(": Section: elementPrefab: the bag template is tagged \"Blue\""),
            std::string::npos)
      << warnings[0];
  // Unlike a refused level, a warned one uncovers the view.
  Seconds(1.f);
  EXPECT_EQ(fade->alpha(), 0.f);
}

}  // namespace

namespace {

TEST_F(LevelTest, RefusalNamesTheLevelFile) {
  ExpectErrors();
  // Loaded from an asset, so the refusal can give the level's file path; the levels built in code
  // have none.
  LevelObject* level = Assets().LoadTemplate<LevelObject>("levels/NoSection");
  ASSERT_NE(level, nullptr);
  LevelManager& manager = StartLevels({level});
  EXPECT_FALSE(manager.currentLevel);
  const std::vector<std::string> errors = log_.Texts(LogLevel::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("refused to start the level levels/NoSection"), std::string::npos) << errors[0];
  // The reason stands in the same single error as the refusal, so one log line tells both which
  // file and why.
  EXPECT_NE(errors[0].find("levels/NoSection: (root): -: the level has no Section"), std::string::npos)
      << errors[0];
}

}  // namespace
