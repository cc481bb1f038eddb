/*
 * Feeds raw pointer events to the event system and compares the handler calls that come out,
 * mostly as a log of strings such as "A.down". Tests place images on the fixture's canvas, attach
 * a recorder or an EventTrigger, queue pushes and run a frame, which handles them in the order
 * they were pushed. They cover which object is hit, bubbling to ancestors, drag and click rules,
 * several fingers, a scene change, canvas scaling, and handlers that destroy their own component
 * or object. A finger leaves what it hovers once it is lifted, while the mouse stays over it.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/scene/Transform.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventTrigger.h"
#include "support/UiFixture.h"

using namespace engine;
using testsupport::PointerRecorder;

namespace {

using Strings = std::vector<std::string>;

class EventSystemTest : public testsupport::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    canvas = &MakeCanvas();
  }
  SceneObject* canvas = nullptr;
};

// Two overlapping images; the upper one (a later sibling) is changed by each case.
struct StackCase {
  const char* name;
  // Runs on the upper image after its recorder is attached, because one case looks that recorder
  // up.
  std::function<void(Image& upper)> change;
  const char* receiver;  // who gets the press: "Upper", "Lower" or "" for nobody
};
void PrintTo(const StackCase& c, std::ostream* os) { *os << '"' << c.name << '"'; }

class PointerTargetStack : public EventSystemTest, public ::testing::WithParamInterface<StackCase> {};

TEST_P(PointerTargetStack, TopmostActiveEnabledTargetTakesThePress) {
  Image& lower = MakeImage("Lower", *canvas, {0, 0, 500, 500});
  Image& upper = MakeImage("Upper", *canvas, {100, 100, 200, 200});
  Record(lower);
  Record(upper);
  GetParam().change(upper);
  // Drops anything logged while the case was being set up, leaving only what the press causes.
  log.clear();

  // The point lies inside both images, so the choice between them rests on the case's change
  // alone.
  engine::Input::PushPointerDown(0, {150, 150});
  Frames(1);

  std::string receiver = GetParam().receiver;
  Strings downs;
  // The press also makes the pointer enter objects; those entries are filtered out because the
  // case is only about who gets the down.
  for (const std::string& e : log)
    if (e.ends_with(".down")) downs.push_back(e);
  EXPECT_EQ(downs, receiver.empty() ? Strings{} : Strings{receiver + ".down"});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PointerTargetStack,
    ::testing::Values(
        StackCase{"UpperOnTop", [](Image&) {}, "Upper"},
        StackCase{"RaycastTargetOff", [](Image& u) { u.raycastTarget = false; }, "Lower"},
        StackCase{"ImageDisabled", [](Image& u) { u.SetEnabled(false); }, "Lower"},
        StackCase{"ObjectInactive", [](Image& u) { u.sceneObject().SetActive(false); }, "Lower"},
        StackCase{"UpperMovedFirst", [](Image& u) { u.transform().SetAsFirstSibling(); }, "Lower"},
        StackCase{"RecorderDisabled",  // the upper target still blocks, with no one to handle it
                  [](Image& u) { u.GetComponent<PointerRecorder>()->SetEnabled(false); }, ""}),
    [](const auto& tpi) { return std::string(tpi.param.name); });

TEST_F(EventSystemTest, PressBubblesToTheNearestAncestorWithAHandler) {
  Image& panel = MakeImage("Panel", *canvas, {0, 0, 500, 500});
  Record(panel);
  MakeImage("Icon", panel.sceneObject(), {10, 10, 50, 50});  // catches the pointer, handles nothing
  Tap({20, 20});
  // The tap lands on the icon, yet each event is logged by the panel, and hovering the child
  // counts as entering the panel too.
  EXPECT_EQ(log, (Strings{"Panel.enter", "Panel.down", "Panel.up", "Panel.click", "Panel.exit"}));
}

TEST_F(EventSystemTest, DragAndUpGoToThePressedObjectAndClickNeedsReleaseOverIt) {
  Image& a = MakeImage("A", *canvas, {0, 0, 100, 100});
  Image& b = MakeImage("B", *canvas, {200, 0, 100, 100});
  Record(a);
  Record(b);

  engine::Input::PushPointerDown(0, {50, 50});
  engine::Input::PushPointerMove(0, {250, 50});
  engine::Input::PushPointerUp(0, {250, 50});
  Frames(1);
  // The one move first updates the hover, so A exits and B enters, and only then sends the drag,
  // which goes to the pressed A. The release happens over B, so A gets its up but no click.
  EXPECT_EQ(log, (Strings{"A.enter", "A.down", "A.exit", "B.enter", "A.drag", "A.up", "B.exit"}));

  log.clear();
  engine::Input::PushPointerDown(0, {50, 50});
  engine::Input::PushPointerMove(0, {250, 50});
  engine::Input::PushPointerMove(0, {60, 50});  // back over A before the release
  engine::Input::PushPointerUp(0, {60, 50});
  Frames(1);
  // A click depends on what is under the pointer at release, so leaving A and coming back still
  // gives one.
  EXPECT_EQ(log, (Strings{"A.enter", "A.down", "A.exit", "B.enter", "A.drag", "B.exit", "A.enter", "A.drag",
                          "A.up", "A.click", "A.exit"}));
}

TEST_F(EventSystemTest, PressOutsideEveryTargetReachesNothing) {
  Record(MakeImage("A", *canvas, {0, 0, 100, 100}));
  engine::Input::PushPointerDown(0, {500, 500});
  // The press hit nothing, so nothing is held: passing over A gives an enter but no drag, and the
  // release gives neither up nor click.
  engine::Input::PushPointerMove(0, {50, 50});
  engine::Input::PushPointerUp(0, {50, 50});
  Frames(1);
  EXPECT_EQ(log, (Strings{"A.enter", "A.exit"}));  // hovered on the way, never pressed
}

TEST_F(EventSystemTest, MouseHoverEntersAndExitsAndStaysAfterRelease) {
  Image& a = MakeImage("A", *canvas, {0, 0, 100, 100});
  Record(a);
  engine::Input::PushPointerMove(engine::Input::kMouseLeft, {50, 50});
  Frames(1);
  engine::Input::PushPointerDown(engine::Input::kMouseLeft, {50, 50});
  engine::Input::PushPointerUp(engine::Input::kMouseLeft, {50, 50});
  Frames(1);
  // The press adds no second enter, since the pointer was already over A, and the release adds no
  // exit, since the mouse is still there.
  EXPECT_EQ(log, (Strings{"A.enter", "A.down", "A.up", "A.click"}));
  engine::Input::PushPointerMove(engine::Input::kMouseLeft, {500, 500});
  Frames(1);
  EXPECT_EQ(log.back(), "A.exit");
}

TEST_F(EventSystemTest, PointerRecordCarriesPositionsDeltasAndIds) {
  Image& a = MakeImage("A", *canvas, {0, 0, 500, 500});
  PointerRecorder& rec = Record(a);
  engine::Input::PushPointerDown(3, {100, 100});
  engine::Input::PushPointerMove(3, {130, 90});
  engine::Input::PushPointerMove(3, {160, 95});
  engine::Input::PushPointerUp(3, {160, 95});
  Frames(1);

  // This is an ASSERT because the checks below index into the list and must not run on a shorter
  // one.
  ASSERT_EQ(rec.records.size(), 7u);  // enter, down, drag, drag, up, click, exit
  const PointerEventData& down = rec.records[1];
  EXPECT_EQ(down.pointerId, 3);
  EXPECT_EQ(down.button, PointerButton::Left);
  EXPECT_EQ(down.position, Vector2(100, 100));
  EXPECT_EQ(down.delta, Vector2::zero());
  EXPECT_EQ(down.clickCount, 1);
  EXPECT_EQ(down.pointerPress.get(), &a.sceneObject());

  // A delta is measured from the previous event and not from the press: (130, 90) - (100, 100) =
  // (30, -10), then (160, 95) - (130, 90) = (30, 5). The press position stays at (100, 100)
  // throughout.
  EXPECT_EQ(rec.records[2].delta, Vector2(30, -10));
  EXPECT_EQ(rec.records[3].delta, Vector2(30, 5));
  EXPECT_EQ(rec.records[3].position, Vector2(160, 95));
  EXPECT_EQ(rec.records[3].pressPosition, Vector2(100, 100));
  EXPECT_TRUE(rec.records[3].dragging);
}

TEST_F(EventSystemTest, QuickSecondPressOnTheSameObjectCountsAsSecondClick) {
  Image& a = MakeImage("A", *canvas, {0, 0, 500, 500});
  PointerRecorder& rec = Record(a);
  auto lastClickCount = [&] { return rec.records.back().clickCount; };  // the last record is the exit
  Tap({10, 10});
  EXPECT_EQ(lastClickCount(), 1);
  Frames(6);  // 0.1 s
  Tap({10, 10});
  EXPECT_EQ(lastClickCount(), 2);
  Frames(30);  // 0.5 s: too late for a series
  Tap({10, 10});
  // A press that comes too late starts a new series at 1 instead of going on to 3.
  EXPECT_EQ(lastClickCount(), 1);
}

// A pointer's record is kept for reuse across a scene change: the next scene must see a fresh
// pointer (not seen yet, no press held, no click series, hovering nothing). The mouse keeps its
// position between presses, so a stale record would show in the first press's delta.
TEST_F(EventSystemTest, APointerStartsFreshInTheNextScene) {
  // The loader is empty, so the new scene has no canvas until the test makes one below.
  const int scene = engine().RegisterScene("Next", [](Scene&) {});
  Record(MakeImage("A", *canvas, {0, 0, 500, 500}));
  engine::Input::PushPointerDown(engine::Input::kMouseLeft, {10, 10});  // held through the change
  Frames(1);
  // Shows that the pointer had a record before the change; without this the null check after the
  // load would prove nothing.
  ASSERT_NE(events_->pointer(engine::Input::kMouseLeft), nullptr);
  engine().LoadSceneNow(scene);
  EXPECT_EQ(events_->pointer(engine::Input::kMouseLeft), nullptr);

  SceneObject& next = MakeCanvas("NextCanvas");
  PointerRecorder& rec = Record(MakeImage("B", next, {0, 0, 500, 500}));
  // The old scene last saw the mouse at (10, 10), so a record carried over would report a delta of
  // (10, 10) here.
  engine::Input::PushPointerMove(engine::Input::kMouseLeft, {20, 20});
  Frames(1);
  Tap({20, 20}, engine::Input::kMouseLeft);
  // The press held on A ends with the scene, without an up or an exit. B has no exit either,
  // because the mouse stays over it after the release.
  EXPECT_EQ(log, (Strings{"A.enter", "A.down", "B.enter", "B.down", "B.up", "B.click"}));
  ASSERT_EQ(rec.records.size(), 4u);
  EXPECT_EQ(rec.records[0].delta, Vector2::zero());  // the first sight of the pointer moved nothing
  const PointerEventData& down = rec.records[1];
  EXPECT_EQ(down.clickCount, 1);
  EXPECT_EQ(down.delta, Vector2::zero());
  EXPECT_EQ(down.pressPosition, Vector2(20, 20));
  EXPECT_FALSE(down.dragging);
  ASSERT_EQ(rec.records[0].hovered.size(), 2u);  // B and its canvas, nothing of the old scene
  // The hovered list runs from the innermost object outwards, so the canvas is last.
  EXPECT_EQ(rec.records[0].hovered.back().get(), &next);
}

TEST_F(EventSystemTest, FingersAreIndependent) {
  Image& a = MakeImage("A", *canvas, {0, 0, 100, 100});
  Image& b = MakeImage("B", *canvas, {200, 0, 100, 100});
  Record(a);
  Record(b);
  engine::Input::PushPointerDown(0, {50, 50});
  engine::Input::PushPointerDown(1, {250, 50});
  engine::Input::PushPointerMove(1, {260, 50});
  engine::Input::PushPointerUp(0, {50, 50});
  Frames(1);
  // Lifting finger 0 clicks A even though finger 1 has since pressed and dragged on B: each
  // pointer keeps its own press and hover.
  EXPECT_EQ(log, (Strings{"A.enter", "A.down", "B.enter", "B.down", "B.drag", "A.up", "A.click", "A.exit"}));
  // Finger 1 is still holding B at this point.
  engine::Input::PushPointerCancel(1);
  Frames(1);
  EXPECT_EQ(log.back(), "B.exit");
  EXPECT_EQ(log[log.size() - 2], "B.up");  // cancelled: up, no click
}

TEST_F(EventSystemTest, ScaledCanvasHitsInScreenPixels) {
  auto& scaler = canvas->AddComponent<CanvasScaler>();
  scaler.uiScaleMode = CanvasScaleMode::ScaleWithScreenSize;
  // Both ratios, 1080 / 540 and 1920 / 960, are 2, so the width or height match makes no
  // difference.
  scaler.referenceResolution = {540, 960};  // two pixels per canvas unit
  Record(MakeImage("A", *canvas, {100, 100, 50, 50}));
  // The image covers 100 to 150 canvas units, which is 200 to 300 pixels. So 190 misses and 210
  // hits; if units were taken for pixels, 210 would miss as well.
  Tap({190, 190});
  EXPECT_TRUE(log.empty());
  Tap({210, 210});
  EXPECT_FALSE(log.empty());
}

TEST_F(EventSystemTest, DestroyedEventTriggerLetsTheNextTapReachNothing) {
  Image& surface = MakeImage("Surface", *canvas, {0, 0, 1080, 1920});
  auto& trigger = surface.sceneObject().AddComponent<EventTrigger>();
  int starts = 0;
  trigger.AddEntry(EventTriggerType::PointerDown).AddListener([&](PointerEventData&) {
    ++starts;
    Destroy(trigger);  // what the game does at the start of play
  });

  Tap({540, 960});
  EXPECT_EQ(starts, 1);
  // The component is gone once the tap has been handled, while the image it sat on remains.
  EXPECT_EQ(surface.GetComponent<EventTrigger>(), nullptr);
  Tap({540, 960});
  EXPECT_EQ(starts, 1);
}

TEST_F(EventSystemTest, EventTriggerDestroyedMidFrameStopsLaterTapsOfThatFrame) {
  Image& surface = MakeImage("Surface", *canvas, {0, 0, 1080, 1920});
  auto& trigger = surface.sceneObject().AddComponent<EventTrigger>();
  int taps = 0;
  trigger.AddEntry(EventTriggerType::PointerClick).AddListener([&](PointerEventData&) {
    ++taps;
    Destroy(trigger);
  });
  // Both taps are queued before the single frame runs, so the second is handled after the first
  // has asked for the destruction but still within the same frame.
  for (int i = 0; i < 2; ++i) {
    engine::Input::PushPointerDown(0, {540, 960});
    engine::Input::PushPointerUp(0, {540, 960});
  }
  Frames(1);
  EXPECT_EQ(taps, 1);
}

TEST_F(EventSystemTest, EventTriggerRunsOnlyTheEntriesOfTheEventType) {
  Image& surface = MakeImage("Surface", *canvas, {0, 0, 1080, 1920});
  auto& trigger = surface.sceneObject().AddComponent<EventTrigger>();
  // Exit is registered second but must be logged last, so the order has to come from the events
  // and not from registration. The two PointerDown entries both run, in the order they were added.
  const std::pair<EventTriggerType, const char*> types[] = {
      {EventTriggerType::PointerEnter, "enter"}, {EventTriggerType::PointerExit, "exit"},
      {EventTriggerType::PointerDown, "down"},   {EventTriggerType::PointerUp, "up"},
      {EventTriggerType::PointerClick, "click"}, {EventTriggerType::Drag, "drag"},
      {EventTriggerType::PointerDown, "down2"}};
  for (auto [type, label] : types)
    trigger.AddEntry(type).AddListener([this, l = std::string(label)](PointerEventData&) { log.push_back(l); });

  engine::Input::PushPointerDown(0, {10, 10});
  engine::Input::PushPointerMove(0, {20, 10});
  engine::Input::PushPointerUp(0, {20, 10});
  Frames(1);
  EXPECT_EQ(log, (Strings{"enter", "down", "down2", "drag", "up", "click", "exit"}));
}

TEST_F(EventSystemTest, HandlerMayDestroyItsObjectAtOnce) {
  Image& a = MakeImage("A", *canvas, {0, 0, 100, 100});
  auto& trigger = a.sceneObject().AddComponent<EventTrigger>();
  // The object dies while its own handler is running, and the move and release already queued must
  // then be handled with the pressed object gone.
  trigger.AddEntry(EventTriggerType::PointerDown).AddListener([&](PointerEventData&) { DestroyImmediate(&a.sceneObject()); });
  engine::Input::PushPointerDown(0, {10, 10});
  engine::Input::PushPointerMove(0, {20, 10});
  engine::Input::PushPointerUp(0, {20, 10});
  Frames(2);
  // The image was the only target at this point, so the raycast must find nothing after it is
  // destroyed.
  EXPECT_EQ(events_->Raycast({10, 10}), nullptr);
}

}  // namespace
