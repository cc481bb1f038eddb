// The debug tools in the running game: hidden until F1 (or three fingers), the panel's texts, the
// gizmos over the level's triggers, limits and stay points, the value rows, and --no-debug.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "debug/DebugManager.h"
#include "debug/FPSCounter.h"
#include "debug/GUIDebugger.h"
#include "engine/gui/Gui.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Text.h"
#include "game/characters/Human.h"
#include "game/characters/Player.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelManager.h"
#include "game/hall/Section.h"
#include "gamedebug/GameDebugTools.h"
#include "tests/gamedebug/GameDebugFixture.h"

namespace gamedebugtest {
namespace {

using namespace engine;

// Drives the debug tools through the input queue, as a player would, and checks what they put in
// the scene and in the GUI draw list. A test loads the game scene and runs frames, then pushes key
// or pointer events and runs more frames before it looks, since pushed input is only seen once a
// frame has run. The helpers find the tools by component type and the panel's texts by scene path,
// so renaming an object under "DebugTools/DebugCanvas" breaks them. Expected figures are counted
// from the loaded level rather than written down, so a changed level does not need new numbers
// here.
class GameDebugToolsTest : public GameDebugTest {
 protected:
  // Throws when the tools are absent, so the running test fails with a message instead of going
  // through a null pointer.
  GameDebugTools& Tools() {
    auto* tools = engine().scene().FindObjectOfType<GameDebugTools>();
    if (!tools) throw std::runtime_error("no GameDebugTools in the scene");
    return *tools;
  }
  SceneObject& Panel() { return *engine().scene().Find("DebugTools/DebugCanvas/DebugPanel"); }
  // A missing object or a missing Text component both give "(missing)", so a comparison fails with
  // a readable value rather than a crash.
  std::string PanelText(const char* child) {
    SceneObject* o = engine().scene().Find(std::string("DebugTools/DebugCanvas/DebugPanel/") + child);
    return o && o->GetComponent<Text>() ? o->GetComponent<Text>()->text : "(missing)";
  }
  // Press and release get a frame each, so a second call arrives as a new press and not as a key
  // still held.
  void PressF1() {
    Input::PushKeyDown(KeyCode::F1);
    Frames(1);
    Input::PushKeyUp(KeyCode::F1);
    Frames(1);
  }
  // Keeps the draw order, on which the value row lookups rely: a row's name is directly followed
  // by its value.
  static std::vector<std::string> Labels() {
    std::vector<std::string> texts;
    for (const GuiDrawCommand& c : Gui::drawList())
      if (c.kind == GuiDrawKind::Label) texts.push_back(c.text);
    return texts;
  }
};

TEST_F(GameDebugToolsTest, HiddenUntilF1OpensThePanelAndF1ClosesIt) {
  Load();
  Frames(2);
  GameDebugTools& tools = Tools();
  ASSERT_TRUE(tools.debugCanvas);
  EXPECT_FALSE(tools.isOpen());
  EXPECT_FALSE(tools.debugCanvas->activeInHierarchy()) << "nothing of the tools shows before F1";
  EXPECT_TRUE(Gui::drawList().empty()) << "not even the value debugger's button";

  PressF1();
  EXPECT_TRUE(tools.isOpen());
  EXPECT_TRUE(Panel().activeInHierarchy());
  EXPECT_EQ(PanelText("LastAction"), "Last Action\nDebug Panel Opened");
  EXPECT_EQ(PanelText("LevelName"), "Level 1 (levels/Level01)");
  // This text sits on the canvas beside the panel, not inside it, and must name the same level.
  SceneObject* counterLevel = engine().scene().Find("DebugTools/DebugCanvas/FrameCounterLevel");
  ASSERT_NE(counterLevel, nullptr);
  EXPECT_EQ(counterLevel->GetComponent<Text>()->text, "Level 1 (levels/Level01)");
  // rfind with position 0 can only match at the start, so this tests for the prefix "MS: "
  // whatever figure follows.
  EXPECT_EQ(engine().scene().Find("DebugTools/DebugCanvas/FrameCounter")->GetComponent<Text>()->text.rfind("MS: ", 0), 0u)
      << "the frame counter runs while shown";

  // Fetched while the panel is open, so the closing message can be read from the same component
  // once the canvas is inactive.
  Text* lastAction = engine().scene().Find("DebugTools/DebugCanvas/DebugPanel/LastAction")->GetComponent<Text>();
  PressF1();
  EXPECT_FALSE(tools.isOpen());
  EXPECT_FALSE(tools.debugCanvas->activeInHierarchy());
  EXPECT_EQ(lastAction->text, "Last Action\nDebug Panel Closed");
}

TEST_F(GameDebugToolsTest, ThreeFingersToggleOncePerGesture) {
  Load();
  Frames(1);
  GameDebugTools& tools = Tools();
  // Fingers 0 to 3 land at x = 200, 300, 400 and 500, so no two share a spot.
  auto down = [](int finger) { Input::PushPointerDown(finger, Vector2(200.f + 100.f * finger, 900.f)); };
  auto up = [](int finger) { Input::PushPointerUp(finger, Vector2(200.f + 100.f * finger, 900.f)); };
  down(0);
  down(1);
  Frames(1);
  EXPECT_FALSE(tools.isOpen()) << "two fingers are not the gesture";
  down(2);
  Frames(1);
  EXPECT_TRUE(tools.isOpen());
  down(3);  // a fourth finger belongs to the same gesture
  // One finger lands and another lifts before the same frame, so three are still down (1, 2 and
  // 3); that must not count as a second gesture.
  up(0);
  Frames(1);
  EXPECT_TRUE(tools.isOpen());
  up(1);
  up(2);
  up(3);
  // This frame with no finger down ends the first gesture; without it the next three touches would
  // not be a new one.
  Frames(1);
  for (int f = 0; f < 3; ++f) down(f);
  Frames(1);
  EXPECT_FALSE(tools.isOpen()) << "a new gesture closes it";
}

TEST_F(GameDebugToolsTest, GizmosCoverTriggersLimitsAndStayPointsAndFollowTheToggle) {
  Load();
  Frames(1);
  Scene& scene = engine().scene();
  std::vector<Collider*> triggers;
  for (Collider* c : scene.FindObjectsOfType<Collider>())
    if (c->isTrigger) triggers.push_back(c);
  const size_t runners = scene.FindObjectsOfType<Player>().size();
  size_t stayPoints = 0;
  for (Section* s : scene.FindObjectsOfType<Section>()) stayPoints += s->stayPosition ? 1 : 0;
  ASSERT_FALSE(triggers.empty());
  ASSERT_GT(runners, 0u);
  ASSERT_GT(stayPoints, 0u);

  DebugManager& manager = *Tools().debugManager;
  // One gizmo per trigger, four per runner and one per section that has a stay point: 6 triggers,
  // 2 runners and 3 stay points would give 6 + 8 + 3 = 17.
  ASSERT_EQ(manager.gizmoObjects.size(), triggers.size() + 4 * runners + stayPoints);
  SceneObject* root = scene.Find("Gizmos");
  ASSERT_NE(root, nullptr);
  for (const Ref<SceneObject>& g : manager.gizmoObjects) {
    ASSERT_TRUE(g);
    EXPECT_FALSE(g->activeSelf()) << "the gizmo state starts Off";
    EXPECT_EQ(g->transform().parent(), &root->transform()) << "no game object gains children";
    EXPECT_NE(g->GetComponent<MeshRenderer>(), nullptr);
  }
  // The first gizmos sit on the triggers, in the scene's order.
  for (size_t i = 0; i < triggers.size(); ++i) {
    const Transform& t = triggers[i]->transform();
    // The shape's center is an offset in the collider's own axes, so it is turned by the rotation
    // before it is added: on an object turned 90 degrees about y, a center of (0, 0, 1) moves the
    // gizmo along x, not z. Height is not compared.
    const Vector3 want = t.position() + t.rotation() * triggers[i]->shapeDesc().center;
    const Vector3 at = manager.gizmoObjects[i]->transform().position();
    EXPECT_NEAR(at.x, want.x, 1e-3f) << triggers[i]->sceneObject().name();
    EXPECT_NEAR(at.z, want.z, 1e-3f) << triggers[i]->sceneObject().name();
  }

  PressF1();
  manager.ToggleGizmosVisibility();
  EXPECT_EQ(PanelText("GizmosText"), "Gizmos\nON");
  for (const Ref<SceneObject>& g : manager.gizmoObjects) EXPECT_TRUE(g->activeInHierarchy());
  PressF1();
  // activeSelf reads the gizmo's own flag, whatever its parents' state, so it shows the toggle was
  // not reset by closing.
  for (const Ref<SceneObject>& g : manager.gizmoObjects) EXPECT_TRUE(g->activeSelf()) << "closing keeps the state";
  // The toggle is called with the panel closed and must work there too.
  manager.ToggleGizmosVisibility();
  for (const Ref<SceneObject>& g : manager.gizmoObjects) EXPECT_FALSE(g->activeSelf());
}

TEST_F(GameDebugToolsTest, ValueRowsShowTheHallAsItIs) {
  Load();
  Frames(1);
  PressF1();
  EngineExtensions::GUIDebugger& rows = *Tools().valueDebugger;
  EXPECT_EQ(rows.rowCount(), 5u);
  // Open the list with its corner button (GUI y down; the screen's y is up).
  const Vector2 corner(1080.f - 20.f, 1920.f - 20.f);
  Input::PushPointerDown(5, corner);
  Input::PushPointerUp(5, corner);
  Frames(2);
  ASSERT_TRUE(rows.isOpen());
  GameManager& hub = *engine().scene().FindObjectOfType<GameManager>();
  const std::vector<std::string> labels = Labels();
  // Gives the label drawn right after the first match. The i + 1 bound keeps a name drawn last, or
  // an empty list, from reading past the end.
  auto valueOf = [&](const std::string& label) {
    for (size_t i = 0; i + 1 < labels.size(); ++i)
      if (labels[i] == label) return labels[i + 1];
    return std::string("(no row)");
  };
  EXPECT_EQ(valueOf("Bags waiting"), std::to_string(hub.elements.size()));
  EXPECT_EQ(valueOf("Bags free in the hall"), std::to_string(hub.activeElements.size()));
  EXPECT_EQ(valueOf("Stack size"), std::to_string(hub.human->elements.size()));
  EXPECT_EQ(valueOf("Waiting passengers"), std::to_string(hub.passengers.size()));
  EXPECT_NE(valueOf("Carrier position"), "(no row)");
  // Also guards the pop_back below, which needs a passenger to remove.
  EXPECT_GT(hub.passengers.size(), 0u);

  // Live: a passenger leaves the roster and the row follows on the next pass.
  hub.passengers.pop_back();
  Frames(1);
  const std::vector<std::string> after = Labels();
  bool found = false;
  for (size_t i = 0; i + 1 < after.size(); ++i)
    if (after[i] == "Waiting passengers") found = after[i + 1] == std::to_string(hub.passengers.size());
  EXPECT_TRUE(found);
}

TEST_F(GameDebugToolsTest, NoDebugLeavesNoDebugObjectsAndTheGamePlays) {
  Load(/*debugTools=*/false);
  Frames(2);
  Scene& scene = engine().scene();
  // The search must include inactive objects: hidden tools would otherwise pass for absent ones.
  constexpr bool kInactiveToo = true;
  EXPECT_EQ(scene.FindObjectOfType<GameDebugTools>(kInactiveToo), nullptr);
  EXPECT_EQ(scene.FindObjectOfType<DebugManager>(kInactiveToo), nullptr);
  EXPECT_EQ(scene.FindObjectOfType<EngineExtensions::FPSCounter>(kInactiveToo), nullptr);
  EXPECT_EQ(scene.FindObjectOfType<EngineExtensions::GUIDebugger>(kInactiveToo), nullptr);
  EXPECT_EQ(scene.Find("Gizmos"), nullptr);
  EXPECT_EQ(scene.Find("DebugTools"), nullptr);
  // With the tools in the scene this press would open them, so an empty draw list afterwards shows
  // that nothing listens.
  PressF1();
  EXPECT_TRUE(Gui::drawList().empty());
  ASSERT_NE(scene.FindObjectOfType<LevelManager>(), nullptr);
  EXPECT_TRUE(scene.FindObjectOfType<LevelManager>()->currentLevel) << "the level is built as ever";
}

TEST_F(GameDebugToolsTest, RemoveDebugToolsTakesOutToolsTheSceneItselfHolds) {
  Load();
  Frames(1);
  // With the tools in: one root holds them (the template's instance).
  EXPECT_EQ(RemoveDebugTools(engine().scene()), 1);
  Frames(1);
  EXPECT_EQ(engine().scene().FindObjectOfType<DebugManager>(true), nullptr);
  EXPECT_NE(engine().scene().FindObjectOfType<GameManager>(), nullptr);
}

}  // namespace
}  // namespace gamedebugtest
