/*
 * Drives a DebugManager through a small panel scene written as JSON and checks what a player of
 * the panel would see. Before each test the scene is read into the running engine, awakened, and
 * its objects looked up once. The tests then call the manager or move the slider, and read the
 * outcome from the global time scale, the panel's texts, the active flags and the slider's
 * listener count. The last tests cover the wipe of stored settings, which has to survive an engine
 * restart, and a manager whose scene fields are empty.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "debug/DebugManager.h"
#include "engine/core/Application.h"
#include "engine/core/NumberCulture.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/data/SceneFile.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "tests/debug/DebugFixture.h"
#include "toolkit/persistence/IData.h"
#include "toolkit/persistence/JsonSaver.h"

using namespace engine;

namespace {

// The debug panel as a scene lays it out: the manager's fields point at the panel's texts, its
// slider (which can go below 0) and two gizmo objects.
const char* kPanelScene = R"({"format": "scene", "version": 1, "objects": [
  {"name": "Debug", "components": [{"type": "DebugManager", "fields": {
    "debugPanel": {"path": "Panel"},
    "lastActionText": {"path": "Panel/LastAction", "component": "Text"},
    "gizmosText": {"path": "Panel/Gizmos", "component": "Text"},
    "gizmoObjects": [{"path": "Gizmo1"}, null, {"path": "Gizmo2"}],
    "timeScaleText": {"path": "Panel/TimeScale", "component": "Text"},
    "timeScaleSlider": {"path": "Panel/Slider", "component": "Slider"},
    "levelNameText": {"path": "Panel/LevelName", "component": "Text"}}}]},
  {"name": "Panel", "active": false, "children": [
    {"name": "LastAction", "components": [{"type": "Text"}]},
    {"name": "Gizmos", "components": [{"type": "Text", "fields": {"text": "Gizmos"}}]},
    {"name": "TimeScale", "components": [{"type": "Text"}]},
    {"name": "Slider", "components": [{"type": "Slider", "fields": {"minValue": -1.0, "maxValue": 2.0, "value": 1.0}}]},
    {"name": "LevelName", "components": [{"type": "Text"}]}]},
  {"name": "Gizmo1"},
  {"name": "Gizmo2"}]})";

class DebugManagerTest : public debugtest::DebugTest {
 protected:
  void SetUp() override {
    DebugTest::SetUp();
    // The whole document is read before anything is awakened, and all roots are awakened in one
    // call, so the objects named by the manager's paths exist by then, including those listed
    // after it.
    ReadSceneDocument(engine().scene(), Json::parse(kPanelScene), "panel.json");
    std::vector<SceneObject*> roots;
    for (Transform* root : engine().scene().roots()) roots.push_back(&root->sceneObject());
    engine().AwakeTree(roots);
    manager = FindSceneObject("Debug")->GetComponent<DebugManager>();
    for (Transform* root : engine().scene().roots())  // FindSceneObject sees active objects only
      if (root->sceneObject().name() == "Panel") panel = &root->sceneObject();
    ASSERT_NE(panel, nullptr);
    // Reached through the panel's transform because the slider sits below an inactive parent. The
    // assertion above ends the set-up before a null panel could be dereferenced.
    slider = panel->transform().Find("Slider")->sceneObject().GetComponent<Slider>();
    gizmo1 = FindSceneObject("Gizmo1");
    gizmo2 = FindSceneObject("Gizmo2");
  }
  // Neither the child lookup nor the component is checked for null, so the name must be a direct
  // child of Panel that carries a Text. "Slider" would not do.
  Text& PanelText(const char* name) { return *panel->transform().Find(name)->sceneObject().GetComponent<Text>(); }
  std::string LastAction() { return PanelText("LastAction").text; }
  std::string TimeScaleText() { return PanelText("TimeScale").text; }

  // Borrowed from the scene and filled in SetUp. A test that destroys one of these objects must
  // not use its pointer afterwards.
  DebugManager* manager = nullptr;
  SceneObject* panel = nullptr;
  Slider* slider = nullptr;
  SceneObject* gizmo1 = nullptr;
  SceneObject* gizmo2 = nullptr;
};

// The slider's minimum is -1, so -0.5 reaches the manager unclamped and the zero has to come from
// the handler. Both texts show the applied 0.0, not the -0.5 requested.
TEST_F(DebugManagerTest, NegativeSliderValueSetsTimeScaleZeroAndBothTextsShowZero) {
  manager->OpenDebugMenu();
  slider->SetValue(-0.5f);
  EXPECT_EQ(Time::timeScale(), 0.f);
  EXPECT_EQ(TimeScaleText(), "Current Time Scale : 0.0");
  EXPECT_EQ(LastAction(), "Last Action\nTime Scale set to : 0.0");

  ScopedNumberCulture comma{NumberCulture(',')};
  // 0.25 is exact in binary and so a true tie at one decimal: away from zero gives 0,3, while
  // rounding to even would give 0,2. Only the texts are rounded; the time scale keeps 0.25.
  slider->SetValue(0.25f);
  EXPECT_EQ(Time::timeScale(), 0.25f);
  EXPECT_EQ(TimeScaleText(), "Current Time Scale : 0,3") << "half away from zero, device's separator";
  EXPECT_EQ(LastAction(), "Last Action\nTime Scale set to : 0,3");
}

TEST_F(DebugManagerTest, SliderHandlerIsAttachedOnlyWhileThePanelIsOpen) {
  slider->SetValue(0.5f);
  EXPECT_EQ(Time::timeScale(), 1.f) << "closed: no handler";
  manager->OpenDebugMenu();
  // The second call is deliberate: a handler attached twice would show as a listener count of 2.
  manager->OpenDebugMenu();
  EXPECT_TRUE(panel->activeSelf());
  EXPECT_TRUE(slider->interactable);
  EXPECT_EQ(slider->onValueChanged.listenerCount(), 1u) << "opening twice attaches once";
  EXPECT_EQ(LastAction(), "Last Action\nDebug Panel Opened");
  slider->SetValue(1.5f);
  EXPECT_EQ(Time::timeScale(), 1.5f);

  manager->CloseDebugMenu();
  EXPECT_FALSE(panel->activeSelf());
  EXPECT_FALSE(slider->interactable);
  EXPECT_EQ(slider->onValueChanged.listenerCount(), 0u);
  EXPECT_EQ(LastAction(), "Last Action\nDebug Panel Closed");
  slider->SetValue(0.2f);
  EXPECT_EQ(Time::timeScale(), 1.5f) << "the time scale set stays after closing";

  manager->OpenDebugMenu();
  // Destroyed with the panel open, so no close has detached the handler and destruction must do
  // it. The slider belongs to another root and lives on. The SetValue that ends the test would
  // call into the dead manager if its handler were still attached.
  DestroyImmediate(&manager->sceneObject());
  EXPECT_EQ(slider->onValueChanged.listenerCount(), 0u) << "a destroyed manager leaves no handler behind";
  slider->SetValue(0.9f);
}

TEST_F(DebugManagerTest, ResetTimeScaleOverwritesWhatTheHandlerWrote) {
  manager->OpenDebugMenu();
  slider->SetValue(0.5f);
  ASSERT_EQ(TimeScaleText(), "Current Time Scale : 0.5");
  // The handler is attached and the slider stands at 0.5, so moving it back to 1 can make the
  // handler write "set to". The expected "reset to" holds only if the reset writes its own message
  // last.
  manager->ResetTimeScale();
  EXPECT_EQ(Time::timeScale(), 1.f);
  EXPECT_EQ(slider->value, 1.f);
  EXPECT_EQ(TimeScaleText(), "Current Time Scale : 1.0");
  EXPECT_EQ(LastAction(), "Last Action\nTime Scale reset to : 1.0");
}

TEST_F(DebugManagerTest, GizmoStateTogglesAndOpeningAppliesIt) {
  // Collects each raised state. The final comparison with On, Off also shows that opening the
  // panel, which applies the state, raises nothing; otherwise the list would hold a third entry.
  std::vector<DebugState> raised;
  manager->onGizmosVisibilityChange.AddListener([&](DebugState s) { raised.push_back(s); });
  manager->OpenDebugMenu();
  EXPECT_FALSE(gizmo1->activeSelf()) << "the state starts Off and opening applies it";
  EXPECT_FALSE(gizmo2->activeSelf());
  EXPECT_EQ(PanelText("Gizmos").text, "Gizmos") << "written only by a toggle";

  manager->ToggleGizmosVisibility();
  EXPECT_EQ(manager->gizmosVisibility, DebugState::On);
  EXPECT_EQ(PanelText("Gizmos").text, "Gizmos\nON");
  EXPECT_EQ(LastAction(), "Last Action\nToggle Gizmos Visibility to <b>On</b>");
  EXPECT_TRUE(gizmo1->activeSelf());
  EXPECT_TRUE(gizmo2->activeSelf());

  DestroyImmediate(gizmo1);  // a destroyed entry is skipped, as is the empty one
  manager->ToggleGizmosVisibility();
  EXPECT_EQ(PanelText("Gizmos").text, "Gizmos\nOFF");
  EXPECT_EQ(LastAction(), "Last Action\nToggle Gizmos Visibility to <b>Off</b>");
  EXPECT_FALSE(gizmo2->activeSelf());
  EXPECT_EQ(raised, (std::vector<DebugState>{DebugState::On, DebugState::Off}));

  // Turns the state back On first. With the gizmos already hidden, a close that hid them could not
  // be told from one that leaves them alone.
  manager->ToggleGizmosVisibility();
  manager->CloseDebugMenu();
  EXPECT_TRUE(gizmo2->activeSelf()) << "closing leaves the gizmo objects as they are";
  manager->SetCurrentLevelName("Level 3");
  EXPECT_EQ(PanelText("LevelName").text, "Level 3");
}

// A minimal record for the saver. The test stores 7, so a default-built record, with count 0,
// cannot pass for one loaded from the file.
struct Notes : EngineExtensions::IData {
  int count = 0;
  void Init() override {}
  DATA_RECORD_FIELDS(Notes, count)
};

TEST_F(DebugManagerTest, ResetSavedDataWipesStoredSettingsButNoSaverFile) {
  Settings::Stored().SetInt("Level", 4);
  Settings::Stored().SetString("name", "tester");
  EngineExtensions::JsonSaver<Notes> saver;
  Notes notes;
  notes.count = 7;
  saver.Save(notes);
  const std::filesystem::path file = saver.GetPath();
  ASSERT_TRUE(std::filesystem::exists(file));
  // Counted because an expectation inside a listener that never runs would pass unnoticed.
  int resets = 0;
  manager->onDataReset.AddListener([&] {
    ++resets;
    EXPECT_FALSE(Settings::Stored().HasKey("Level")) << "raised after the wipe";
  });

  manager->ResetSavedData();
  EXPECT_FALSE(Settings::Stored().HasKey("Level"));
  EXPECT_FALSE(Settings::Stored().HasKey("name"));
  EXPECT_EQ(Settings::Stored().GetInt("Level"), 0);
  EXPECT_EQ(resets, 1);
  EXPECT_EQ(LastAction(), "Last Action\nReset saved data");
  EXPECT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(saver.Load().count, 7);
  Frames(1);  // the wipe reaches the settings file at the end of the frame
  // The restart makes the settings come from storage again, so a key still missing shows that the
  // wipe was written out and did not just clear memory.
  RestartEngine();
  EXPECT_FALSE(Settings::Stored().HasKey("Level"));
}

TEST_F(DebugManagerTest, UnsetSceneFieldsAreSkippedSilently) {
  // Cleared so that the closing check on the log covers only the calls below.
  log_.Clear();
  DebugManager& bare = SceneObject::Create("Bare").AddComponent<DebugManager>();
  bare.gizmoObjects.push_back(Ref<SceneObject>(gizmo2));
  bare.OpenDebugMenu();
  bare.ToggleGizmosVisibility();
  // Called directly, since without a slider there is nothing to raise it.
  bare.OnTimeScaleValueChanged(0.75f);
  EXPECT_EQ(Time::timeScale(), 0.75f);
  bare.ResetTimeScale();
  EXPECT_EQ(Time::timeScale(), 1.f);
  bare.SetCurrentLevelName("x");
  bare.ResetSavedData();
  bare.CloseDebugMenu();
  // The one field that is set still works: opening applies Off, the toggle turns the object On,
  // and closing leaves it.
  EXPECT_TRUE(gizmo2->activeSelf());
  EXPECT_TRUE(log_.Lines().empty());
}

}  // namespace
