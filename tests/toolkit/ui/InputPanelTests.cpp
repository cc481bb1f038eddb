/*
 * Drives an InputPanel with synthetic pointer input and checks which events it raises, in what
 * order and with what values. The fixture hooks recording listeners onto the panel: names go to
 * log, points to positions and whole pointer records to records. Each input test pushes input,
 * calls Frames so that it is handled, and then reads those recorders. The last test sends no input
 * and inspects the field metadata the panel registers instead.
 */
#include <gtest/gtest.h>

#include "engine/data/TypeRegistry.h"
#include "support/UiFixture.h"
#include "toolkit/ToolkitTypes.h"
#include "toolkit/ui/InputPanel.h"

using namespace engine;
using EngineExtensions::InputPanel;

namespace {

class InputPanelTest : public testsupport::UiTest {
 protected:
  // The base fixture is set up before the canvas is made, and Listen runs last because it
  // dereferences panel.
  void SetUp() override {
    UiTest::SetUp();
    SceneObject& canvas = MakeCanvas();
    SceneObject& surface = SceneObject::Create("InputPanel", &canvas.transform());
    surface.AddComponent<RectTransform>().Stretch();
    surface.AddComponent<Image>();
    panel = &surface.AddComponent<InputPanel>();
    Listen();
  }

  // Records every one of the twelve events as "<field>" or "<field>(x, y)".
  void Listen() {
    // PositionEventRef is declared further down; that compiles because member function bodies see
    // the complete class. The inner lambdas outlive this call, so they capture name by value,
    // which is sound for string literals.
    auto position = [this](PositionEventRef e, const char* name) {
      e.AddListener([this, name](Vector2 v) {
        log.push_back(name);
        positions.push_back(v);
      });
    };
    auto empty = [this](EngineExtensions::EmptyEvent& e, const char* name) {
      e.AddListener([this, name] { log.push_back(name); });
    };
    auto full = [this](EngineExtensions::PointerEventDataEvent& e, const char* name) {
      e.AddListener([this, name](PointerEventData& d) {
        log.push_back(name);
        // Stores a copy, so a test can still inspect the values after the handler has returned.
        records.push_back(d);
      });
    };
    // The order of these calls differs from the order the tests expect in log, so the expected
    // sequences reflect the panel's raising order, not the order of subscription.
    full(panel->OnDragFullInfo, "OnDragFullInfo");
    full(panel->OnPointerDownFullInfo, "OnPointerDownFullInfo");
    full(panel->OnPointerUpFullInfo, "OnPointerUpFullInfo");
    full(panel->OnPointerExitFullInfo, "OnPointerExitFullInfo");
    position(panel->OnDragDelta, "OnDragDelta");
    position(panel->OnDragPosition, "OnDragPosition");
    position(panel->OnPointDownPosition, "OnPointDownPosition");
    position(panel->OnPointerUpPosition, "OnPointerUpPosition");
    position(panel->OnPointerExitPosition, "OnPointerExitPosition");
    empty(panel->OnPointerDownEvent, "OnPointerDownEvent");
    empty(panel->OnPointerUpEvent, "OnPointerUpEvent");
    empty(panel->OnPointerExitEvent, "OnPointerExitEvent");
  }
  using PositionEventRef = EngineExtensions::PositionEvent&;

  // Down, one drag, up (a finger: the up also leaves the surface).
  void Stroke(Vector2 from, Vector2 to) {
    // The three inputs are queued together and handled within one Frames call, which yields twelve
    // events on an enabled panel.
    Input::PushPointerDown(0, from);
    Input::PushPointerMove(0, to);
    Input::PushPointerUp(0, to);
    Frames(1);
  }

  InputPanel* panel = nullptr;
  // Filled in raising order. After one Stroke the indices are 0 down, 1 drag delta, 2 drag
  // position, 3 up, 4 exit; records holds 0 down, 1 drag, 2 up, 3 exit.
  std::vector<Vector2> positions;
  std::vector<PointerEventData> records;
};

// The tolerance absorbs float rounding in the scaling; streaming actual shows both coordinates
// when one fails.
void ExpectNear(Vector2 actual, Vector2 expected) {
  EXPECT_NEAR(actual.x, expected.x, 0.01f) << actual;
  EXPECT_NEAR(actual.y, expected.y, 0.01f) << actual;
}

// Both axes scale by 1536 / 1080, the width ratio: 540 becomes 768 and 960 becomes 1365.33.
TEST_F(InputPanelTest, PointerDownOnA1080WideScreenIsInReferenceUnits) {
  Input::PushPointerDown(0, {540, 960});
  Frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"OnPointDownPosition", "OnPointerDownEvent", "OnPointerDownFullInfo"}));
  // ASSERT rather than EXPECT, so an empty vector ends the test before it is indexed.
  ASSERT_EQ(positions.size(), 1u);
  ExpectNear(positions[0], {768, 1365.33f});
  EXPECT_EQ(records[0].position, Vector2(540, 960));  // the record stays in pixels
}

TEST_F(InputPanelTest, EveryHandlerRaisesItsEventsInOrder) {
  Stroke({100, 200}, {130, 160});
  EXPECT_EQ(log, (std::vector<std::string>{
                     "OnPointDownPosition", "OnPointerDownEvent", "OnPointerDownFullInfo",      //
                     "OnDragDelta", "OnDragPosition", "OnDragFullInfo",                         //
                     "OnPointerUpPosition", "OnPointerUpEvent", "OnPointerUpFullInfo",          //
                     "OnPointerExitPosition", "OnPointerExitEvent", "OnPointerExitFullInfo"}));
  // With k about 1.4222, the delta (30, -40) becomes (42.67, -56.89) and the position (130, 160)
  // becomes (184.89, 227.56).
  const float k = 1536.f / 1080.f;
  ASSERT_EQ(positions.size(), 5u);
  ExpectNear(positions[1], Vector2(30, -40) * k);   // drag delta
  ExpectNear(positions[2], Vector2(130, 160) * k);  // drag position
  EXPECT_EQ(records[1].delta, Vector2(30, -40));
}

TEST_F(InputPanelTest, ConversionReadsTheScreenWidthAtEachEvent) {
  // The panel already exists when the size changes. At width 1536 the factor is 1, so the point
  // arrives unchanged; a factor kept from set-up would give 768 for x.
  Screen::SetSize(1536, 2048);
  Input::PushPointerDown(0, {540, 960});
  Frames(1);
  ExpectNear(positions.at(0), {540, 960});
}

TEST_F(InputPanelTest, DisableSilencesAllTwelveEventsUntilEnable) {
  Stroke({100, 100}, {200, 200});
  EXPECT_EQ(log.size(), 12u);

  log.clear();
  panel->Disable();
  Stroke({100, 100}, {200, 200});
  // A mouse move without a press must stay silent too, not just the finger's stroke.
  Input::PushPointerMove(Input::kMouseLeft, {300, 300});
  Frames(1);
  EXPECT_TRUE(log.empty());

  panel->Enable();
  Stroke({100, 100}, {200, 200});
  EXPECT_EQ(log.size(), 12u);
}

// Covers disabling between two frames of one press, then disabling from inside a handler.
TEST_F(InputPanelTest, DisableDuringAPressSilencesItsDragUpAndExit) {
  Input::PushPointerDown(0, {100, 100});
  Frames(1);
  panel->Disable();
  Input::PushPointerMove(0, {200, 200});
  Input::PushPointerUp(0, {200, 200});
  Frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"OnPointDownPosition", "OnPointerDownEvent", "OnPointerDownFullInfo"}));

  // Disabled by a listener in the middle of a handler: the handler's later events stay silent.
  panel->Enable();
  log.clear();
  // The disabling happens while the first event is being raised, so its name is logged but the two
  // that normally follow are not.
  panel->OnPointDownPosition.AddListener([this](Vector2) { panel->Disable(); });
  Input::PushPointerDown(0, {100, 100});
  Frames(1);
  EXPECT_EQ(log, std::vector<std::string>{"OnPointDownPosition"});
}

// The panel is destroyed while its own handler is running, so neither the rest of that handler nor
// the queued up may raise anything. The fixture's panel pointer must not be used after Frames.
TEST_F(InputPanelTest, ListenerThatDestroysThePanelEndsTheHandler) {
  panel->OnPointDownPosition.AddListener([this](Vector2) { DestroyImmediate(&panel->sceneObject()); });
  Input::PushPointerDown(0, {540, 960});
  Input::PushPointerUp(0, {540, 960});
  Frames(1);
  EXPECT_EQ(log, (std::vector<std::string>{"OnPointDownPosition"}));
}

TEST_F(InputPanelTest, FieldHeadings) {
  EngineExtensions::RegisterToolkitTypes();
  const TypeInfo* type = Types().Find<InputPanel>();
  ASSERT_NE(type, nullptr);
  std::vector<std::string> fields;
  for (const FieldInfo& f : type->fields) {
    const FieldAttributes& a = f.attributes;
    // Folding the heading into the name lets one comparison check field order, names and where
    // each heading starts.
    fields.push_back(a.header.empty() ? f.name : "[" + a.header + "] " + f.name);
    EXPECT_EQ(a.headerIsTitle, !a.header.empty()) << f.name;
    EXPECT_EQ(a.spaceBefore, a.header.empty() ? 0.f : 16.f) << f.name;
  }
  EXPECT_EQ(fields,
            (std::vector<std::string>{
                "[Full Info Events] OnDragFullInfo", "OnPointerDownFullInfo", "OnPointerUpFullInfo",
                "OnPointerExitFullInfo", "[Delta Event] OnDragDelta", "[Position Events] OnDragPosition",
                "OnPointDownPosition", "OnPointerUpPosition", "OnPointerExitPosition",
                "[Pointer Events] OnPointerDownEvent", "OnPointerUpEvent", "OnPointerExitEvent"}));
}

}  // namespace
