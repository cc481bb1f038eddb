/*
 * Drives an on-screen joystick with fingers and keys, then reads its two axis values, the ring's
 * place and visibility, and the knob's offset. The fixture builds a touch area, a ring and a knob;
 * each test pushes input, runs a frame and compares. A touch puts the ring under the finger and
 * yields the drag over the ring's radius, limited to length one. Without a touch, held keys feed
 * the same values and show a faded ghost of the stick.
 */
#include <gtest/gtest.h>

#include "engine/ui/FloatingJoystick.h"
#include "support/UiFixture.h"

using namespace engine;

namespace {

// A touch area over the lower half of the screen with a ring of radius 100 and a knob.
class FloatingJoystickTest : public testsupport::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    SceneObject& canvas = MakeCanvas();
    Image& area = MakeImage("Area", canvas, {0, 0, 1080, 960});
    // The area is fully transparent yet must still catch touches, so being hit does not depend on
    // being visible.
    area.color.a = 0.f;
    ring = &MakeElement("Ring", area.sceneObject(), {0, 0, 200, 200});
    // With its pivot in the middle, the ring is centred on whatever point the pivot is moved to.
    ring->pivot = {.5f, .5f};
    knob = &MakeElement("Knob", ring->sceneObject(), {0, 0, 80, 80});
    // Anchors and pivot all sit at the ring's centre, so anchoredPosition is simply the knob's
    // offset from the centre.
    knob->anchorMin = knob->anchorMax = knob->pivot = {.5f, .5f};
    knob->anchoredPosition = Vector2::zero();
    // As a scene load does: the fields are set before the component is created.
    area.sceneObject().SetActive(false);
    stick = &area.sceneObject().AddComponent<FloatingJoystick>();
    stick->background = ring;
    stick->handle = knob;
    area.sceneObject().SetActive(true);
  }
  Vector2 Value() const { return {stick->Horizontal(), stick->Vertical()}; }
  void ExpectValue(Vector2 expected) const {
    EXPECT_NEAR(stick->Horizontal(), expected.x, 1e-5f);
    EXPECT_NEAR(stick->Vertical(), expected.y, 1e-5f);
  }

  RectTransform* ring = nullptr;
  RectTransform* knob = nullptr;
  FloatingJoystick* stick = nullptr;
};

TEST_F(FloatingJoystickTest, AppearsUnderTheFingerAndReadsTheDragOverTheRadius) {
  // The ring is hidden from the start, before any touch.
  EXPECT_FALSE(ring->sceneObject().activeSelf());
  Input::PushPointerDown(0, {300, 400});
  Frames(1);
  EXPECT_TRUE(ring->sceneObject().activeSelf());
  EXPECT_EQ(ring->rect().center(), Vector2(300, 400));
  ExpectValue({0, 0});

  Input::PushPointerMove(0, {350, 400});  // half the radius to the right
  Frames(1);
  ExpectValue({0.5f, 0.f});
  EXPECT_EQ(knob->anchoredPosition, Vector2(50, 0));

  Input::PushPointerUp(0, {350, 400});
  Frames(1);
  ExpectValue({0, 0});
  EXPECT_FALSE(ring->sceneObject().activeSelf());
  EXPECT_EQ(knob->anchoredPosition, Vector2::zero());
}

struct DragCase {
  const char* name;
  Vector2 offset;  // from the press point, in pixels
  Vector2 expected;
};
void PrintTo(const DragCase& c, std::ostream* os) { *os << '"' << c.name << '"'; }

class JoystickDrag : public FloatingJoystickTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(JoystickDrag, ValueIsOffsetOverRadiusClampedToLengthOne) {
  Input::PushPointerDown(0, {500, 500});
  Input::PushPointerMove(0, Vector2(500, 500) + GetParam().offset);
  Frames(1);
  ExpectValue(GetParam().expected);
  // The small allowance covers float rounding when a drag past the rim is scaled back to length
  // one.
  EXPECT_LE(Value().magnitude(), 1.f + 1e-6f);
}

// A drag past the rim keeps its direction: (300, 300) is (3, 3) radii and shrinks to (0.707,
// 0.707), not to the (1, 1) that limiting each axis by itself would give. DownLeft lies exactly on
// the rim, with length 1.
INSTANTIATE_TEST_SUITE_P(Cases, JoystickDrag,
                         ::testing::Values(DragCase{"Up", {0, 30}, {0, 0.3f}},
                                           DragCase{"DownLeft", {-60, -80}, {-0.6f, -0.8f}},
                                           DragCase{"PastTheRimRight", {250, 0}, {1, 0}},
                                           DragCase{"PastTheRimDiagonal", {300, 300}, {0.70710677f, 0.70710677f}}),
                         [](const auto& tpi) { return std::string(tpi.param.name); });

TEST_F(FloatingJoystickTest, DeadZoneAndHandleRange) {
  stick->deadZone = 0.2f;
  stick->handleRange = 0.5f;
  Input::PushPointerDown(0, {500, 500});
  // Ten pixels are 0.1 of the radius, inside the dead zone of 0.2, so the value reads zero.
  Input::PushPointerMove(0, {510, 500});
  Frames(1);
  ExpectValue({0, 0});
  Input::PushPointerMove(0, {580, 500});
  Frames(1);
  // Beyond the dead zone the value is not rescaled: 80 pixels still read 0.8. The knob travels
  // only half as far as the finger, 0.8 x 100 x 0.5 = 40.
  ExpectValue({0.8f, 0});
  EXPECT_EQ(knob->anchoredPosition, Vector2(40, 0));
}

TEST_F(FloatingJoystickTest, OtherFingersAndTouchesOutsideTheAreaDoNotMoveIt) {
  Input::PushPointerDown(0, {500, 500});
  Input::PushPointerMove(0, {550, 500});
  Input::PushPointerDown(1, {200, 200});   // a second finger in the area
  // If the second finger took over, the value would turn to straight up and the ring would move to
  // it.
  Input::PushPointerMove(1, {200, 300});
  Input::PushPointerDown(2, {500, 1500});  // above the area
  Frames(1);
  ExpectValue({0.5f, 0});
  EXPECT_EQ(ring->rect().center(), Vector2(500, 500));
  // Lifting the second finger must not release the stick that the first one holds.
  Input::PushPointerUp(1, {200, 300});
  Frames(1);
  ExpectValue({0.5f, 0});
}

struct KeyCase {
  const char* name;
  std::vector<KeyCode> keys;
  Vector2 expected;
};
void PrintTo(const KeyCase& c, std::ostream* os) { *os << '"' << c.name << '"'; }

class JoystickKeyboard : public FloatingJoystickTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(JoystickKeyboard, ArrowsAndWasdFeedTheValuesWhileUntouched) {
  for (KeyCode k : GetParam().keys) Input::PushKeyDown(k);
  Frames(1);
  ExpectValue(GetParam().expected);
}

// Diagonal and Opposite mix an arrow with a letter, so both key sets feed one direction. Up and
// right together are scaled to length one, and left against right cancels to zero.
INSTANTIATE_TEST_SUITE_P(
    Cases, JoystickKeyboard,
    ::testing::Values(KeyCase{"None", {}, {0, 0}}, KeyCase{"Right", {KeyCode::RightArrow}, {1, 0}},
                      KeyCase{"A", {KeyCode::A}, {-1, 0}}, KeyCase{"W", {KeyCode::W}, {0, 1}},
                      KeyCase{"DownArrow", {KeyCode::DownArrow}, {0, -1}},
                      KeyCase{"Diagonal", {KeyCode::UpArrow, KeyCode::D}, {0.70710677f, 0.70710677f}},
                      KeyCase{"Opposite", {KeyCode::LeftArrow, KeyCode::D}, {0, 0}}),
    [](const auto& tpi) { return std::string(tpi.param.name); });

TEST_F(FloatingJoystickTest, TouchOverridesKeysAndKeysStopWhenReleased) {
  // The key stays down through the whole touch, so it takes effect again once the finger lifts.
  Input::PushKeyDown(KeyCode::LeftArrow);
  Input::PushPointerDown(0, {500, 500});
  Input::PushPointerMove(0, {500, 550});
  Frames(1);
  ExpectValue({0, 0.5f});
  Input::PushPointerUp(0, {500, 550});
  Frames(1);
  ExpectValue({-1, 0});
  Input::PushKeyUp(KeyCode::LeftArrow);
  Frames(1);
  ExpectValue({0, 0});
  // With the fallback off, the same key that gave -1 above must give nothing.
  stick->keyboardFallback = false;
  Input::PushKeyDown(KeyCode::LeftArrow);
  Frames(1);
  ExpectValue({0, 0});
}

// Steering with the keys shows a faded ghost of the stick at its resting place, knob pushed the
// keys' way; a touch takes over at once, and the images get their own alphas back.
TEST_F(FloatingJoystickTest, KeysShowAGhostStickThatATouchReplaces) {
  Image& ringImage = ring->sceneObject().AddComponent<Image>();
  ringImage.color.a = 0.4f;
  Image& knobImage = knob->sceneObject().AddComponent<Image>();
  knobImage.color.a = 0.8f;
  // A fraction of the area: 0.5 x 1080 = 540 and 0.25 x 960 = 240.
  stick->ghostPosition = {0.5f, 0.25f};
  stick->ghostAlpha = 0.5f;

  Input::PushKeyDown(KeyCode::RightArrow);
  Frames(1);
  EXPECT_TRUE(stick->isGhostShown());
  EXPECT_TRUE(ring->sceneObject().activeSelf());
  EXPECT_EQ(ring->rect().center(), Vector2(540, 240));  // a quarter up the 1080 x 960 area
  EXPECT_EQ(knob->anchoredPosition, Vector2(100, 0));   // the radius, to the right
  // The ghost's alpha multiplies each image's own: 0.4 x 0.5 = 0.2 for the ring and 0.8 x 0.5 =
  // 0.4 for the knob. Applying it again on each held frame would keep shrinking them.
  EXPECT_FLOAT_EQ(ringImage.color.a, 0.2f);
  EXPECT_FLOAT_EQ(knobImage.color.a, 0.4f);
  Frames(3);  // held: the fade is applied once
  EXPECT_FLOAT_EQ(ringImage.color.a, 0.2f);

  // The right arrow is still held here, so the touch has to win over a key that is down.
  Input::PushPointerDown(0, {300, 400});
  Frames(1);
  EXPECT_FALSE(stick->isGhostShown());
  EXPECT_EQ(ring->rect().center(), Vector2(300, 400));
  EXPECT_EQ(knob->anchoredPosition, Vector2::zero());
  EXPECT_FLOAT_EQ(ringImage.color.a, 0.4f);
  EXPECT_FLOAT_EQ(knobImage.color.a, 0.8f);
  Input::PushPointerUp(0, {300, 400});
  // The key is released in the same frame as the finger, or the ghost would come back and keep the
  // ring visible.
  Input::PushKeyUp(KeyCode::RightArrow);
  Frames(1);
  EXPECT_FALSE(ring->sceneObject().activeSelf());

  // This second ghost is ended by letting go of the key, with no touch, and must also give the
  // ring its own alpha back.
  Input::PushKeyDown(KeyCode::UpArrow);
  Frames(1);
  EXPECT_EQ(knob->anchoredPosition, Vector2(0, 100));
  Input::PushKeyUp(KeyCode::UpArrow);
  Frames(1);
  EXPECT_FALSE(stick->isGhostShown());
  EXPECT_FALSE(ring->sceneObject().activeSelf());
  EXPECT_FLOAT_EQ(ringImage.color.a, 0.4f);
}

TEST_F(FloatingJoystickTest, DisablingForgetsTheTouch) {
  Input::PushPointerDown(0, {500, 500});
  Input::PushPointerMove(0, {550, 500});
  Frames(1);
  stick->SetEnabled(false);
  // No frame runs after the disable, so the value has to be cleared by the disabling itself.
  ExpectValue({0, 0});
  EXPECT_FALSE(stick->isTouched());
}

}  // namespace
