/*
 * Checks how canvases turn screen size, anchors and hierarchy into factors, rectangles and a
 * drawing order. Two table-driven suites feed one row at a time through a freshly built canvas,
 * for the scale factor and for the rectangle of a child. The remaining tests build small trees by
 * hand and change them midway. No test body runs a frame: results are read straight after fields
 * are set, so they have to reflect the current values.
 */
#include <gtest/gtest.h>

#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Graphic.h"
#include "support/UiFixture.h"

using namespace engine;

namespace {

class CanvasLayoutTest : public testsupport::UiTest {};

// One row of the scaling table. `match` runs from 0 (width ratio only) to 1 (height ratio only),
// and `constant` decides the factor in the constant pixel size rows.
struct ScaleCase {
  const char* name;
  int screenWidth, screenHeight;
  CanvasScaleMode mode;
  Vector2 reference;
  float match;
  float constant;
  float expected;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of its
// type. Failures then show the case name instead of raw bytes.
void PrintTo(const ScaleCase& c, std::ostream* os) { *os << '"' << c.name << '"'; }

class CanvasScale : public CanvasLayoutTest, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(CanvasScale, FactorFollowsModeReferenceAndMatch) {
  const ScaleCase& c = GetParam();
  Screen::SetSize(c.screenWidth, c.screenHeight);
  SceneObject& o = MakeCanvas();
  auto& scaler = o.AddComponent<CanvasScaler>();
  scaler.uiScaleMode = c.mode;
  scaler.referenceResolution = c.reference;
  scaler.matchWidthOrHeight = c.match;
  scaler.scaleFactor = c.constant;
  EXPECT_NEAR(o.GetComponent<Canvas>()->scaleFactor(), c.expected, 1e-4f);
  // The canvas measures the screen in its own units: for MatchWidth the factor is 1080 / 1536 =
  // 0.703125, which gives back a width of 1536. The tolerance is wider because the values are in
  // the hundreds.
  EXPECT_NEAR(o.GetComponent<Canvas>()->size().x, static_cast<float>(c.screenWidth) / c.expected, 1e-2f);
}

// Two rows pin the fallbacks: a constant of 0, and a reference width of 0 that would otherwise be
// a divisor, both give 1. The names become part of the test names, so they must be unique and free
// of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, CanvasScale,
    ::testing::Values(
        ScaleCase{"ConstantOne", 1080, 1920, CanvasScaleMode::ConstantPixelSize, {800, 600}, 0, 1, 1},
        ScaleCase{"ConstantTwo", 1080, 1920, CanvasScaleMode::ConstantPixelSize, {800, 600}, 0, 2, 2},
        ScaleCase{"ConstantNonPositiveIsOne", 1080, 1920, CanvasScaleMode::ConstantPixelSize, {800, 600}, 0, 0, 1},
        ScaleCase{"MatchWidth", 1080, 1920, CanvasScaleMode::ScaleWithScreenSize, {1536, 2048}, 0, 1, 1080.f / 1536},
        ScaleCase{"MatchHeight", 1080, 1920, CanvasScaleMode::ScaleWithScreenSize, {1536, 2048}, 1, 1, 1920.f / 2048},
        // halfway blends geometrically: sqrt(w ratio * h ratio)
        ScaleCase{"MatchHalf", 1080, 1920, CanvasScaleMode::ScaleWithScreenSize, {1536, 2048}, 0.5f, 1, 0.81190f},
        ScaleCase{"ZeroReferenceIsOne", 1080, 1920, CanvasScaleMode::ScaleWithScreenSize, {0, 2048}, 0, 1, 1}),
    [](const auto& tpi) { return std::string(tpi.param.name); });

// One row of the rectangle table. The size is the anchor span plus `sizeDelta`, so a negative
// delta insets a stretched element.
struct LayoutCase {
  const char* name;
  Vector2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
  Rect expected;  // within a parent at (100, 200) of 400 x 300
};
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << '"' << c.name << '"'; }

class RectLayout : public CanvasLayoutTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(RectLayout, AnchorsPivotPositionAndSizeGiveTheRect) {
  const LayoutCase& c = GetParam();
  SceneObject& canvas = MakeCanvas();
  // The parent sits away from the origin, so a result that leaves out its offset fails.
  RectTransform& parent = MakeElement("Parent", canvas, {100, 200, 400, 300});
  SceneObject& o = SceneObject::Create("Child", &parent.transform());
  auto& rt = o.AddComponent<RectTransform>();
  rt.anchorMin = c.anchorMin;
  rt.anchorMax = c.anchorMax;
  rt.pivot = c.pivot;
  rt.anchoredPosition = c.anchoredPosition;
  rt.sizeDelta = c.sizeDelta;
  EXPECT_EQ(rt.rect(), c.expected);
}

// CentredMoved: the anchor point is (300, 350), moved by (10, -20) to (310, 330); half the size
// off gives the corner (260, 305). StretchInset: 400 - 20 by 300 - 40 is 380 x 260, centred on
// (300, 350), so its corner is (110, 220).
INSTANTIATE_TEST_SUITE_P(
    Cases, RectLayout,
    ::testing::Values(
        LayoutCase{"CentredPoint", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 50}, {250, 325, 100, 50}},
        LayoutCase{"CentredMoved", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {10, -20}, {100, 50}, {260, 305, 100, 50}},
        LayoutCase{"TopRightCornerPivot", {1, 1}, {1, 1}, {1, 1}, {0, 0}, {63, 63}, {437, 437, 63, 63}},
        LayoutCase{"BottomLeftPivot", {0, 0}, {0, 0}, {0, 0}, {5, 5}, {10, 10}, {105, 205, 10, 10}},
        LayoutCase{"StretchFill", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0}, {100, 200, 400, 300}},
        LayoutCase{"StretchInset", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-20, -40}, {110, 220, 380, 260}},
        LayoutCase{"StretchWidthTopBar", {0, 1}, {1, 1}, {.5f, 1}, {0, 0}, {0, 80}, {100, 420, 400, 80}}),
    [](const auto& tpi) { return std::string(tpi.param.name); });

TEST_F(CanvasLayoutTest, StretchedElementFollowsTheScreen) {
  SceneObject& canvas = MakeCanvas();
  SceneObject& o = SceneObject::Create("Full", &canvas.transform());
  auto& rt = o.AddComponent<RectTransform>();
  rt.Stretch();
  EXPECT_EQ(rt.rect(), Rect(0, 0, 1080, 1920));
  // Resized after the first read, so a rectangle kept from that read would fail below.
  Screen::SetSize(1536, 2048);
  EXPECT_EQ(rt.rect(), Rect(0, 0, 1536, 2048));
  EXPECT_EQ(rt.screenRect(), Rect(0, 0, 1536, 2048));
}

TEST_F(CanvasLayoutTest, MovePivotToPlacesTheElement) {
  SceneObject& canvas = MakeCanvas();
  RectTransform& rt = MakeElement("Ring", canvas, {0, 0, 200, 200});
  // With a central pivot the target point is also the centre: the box must span (200, 300) to
  // (400, 500).
  rt.pivot = {.5f, .5f};
  rt.MovePivotTo({300, 400});
  EXPECT_EQ(rt.rect().center(), Vector2(300, 400));
}

TEST_F(CanvasLayoutTest, DrawOrderIsHierarchyOrderThenSortingOrder) {
  SceneObject& front = MakeCanvas("Front");
  // Front is created first but must draw last, so sorting order outranks scene order.
  front.GetComponent<Canvas>()->sortingOrder = 5;
  SceneObject& back = MakeCanvas("Back");
  Image& a = MakeImage("A", back, {0, 0, 10, 10});
  Image& b = MakeImage("B", back, {0, 0, 10, 10});
  Image& child = MakeImage("AChild", a.sceneObject(), {0, 0, 5, 5});
  Image& f = MakeImage("F", front, {0, 0, 10, 10});
  Image& hidden = MakeImage("Hidden", back, {0, 0, 10, 10});
  hidden.sceneObject().SetActive(false);

  std::vector<Graphic*> order;
  Canvas::CollectAllGraphics(order);
  EXPECT_EQ(order, (std::vector<Graphic*>{&a, &child, &b, &f}));

  // Only siblings swap places: AChild still follows its own parent A.
  b.transform().SetAsFirstSibling();
  order.clear();
  Canvas::CollectAllGraphics(order);
  EXPECT_EQ(order, (std::vector<Graphic*>{&b, &a, &child, &f}));
}

// The roots come from the engine's live list, whose order is the order canvases came alive in:
// canvases of one sorting order still draw in scene order, a nested one stays part of its parent's
// tree, and a switched-off one draws nothing.
TEST_F(CanvasLayoutTest, TiedCanvasesDrawInSceneOrderWhateverOrderTheyCameAliveIn) {
  SceneObject& first = MakeCanvas("First");
  SceneObject& holder = SceneObject::Create("Holder");
  SceneObject& second = MakeCanvas("Second");
  second.transform().SetParent(&holder.transform());
  SceneObject& third = MakeCanvas("Third");
  Image& a = MakeImage("A", first, {0, 0, 10, 10});
  Image& b = MakeImage("B", second, {0, 0, 10, 10});
  Image& c = MakeImage("C", third, {0, 0, 10, 10});
  SceneObject& nested = MakeCanvas("Nested");
  nested.transform().SetParent(&first.transform());
  Image& n = MakeImage("N", nested, {0, 0, 10, 10});
  nested.GetComponent<Canvas>()->sortingOrder = -5;  // ignored: not a root

  // After these switches First is alive before Third, and Second comes last. Taking the live list
  // as it stands would put C ahead of B.
  third.SetActive(false);
  first.SetActive(false);
  first.SetActive(true);
  third.SetActive(true);
  holder.SetActive(false);
  holder.SetActive(true);  // alive last of all, yet second in the scene

  std::vector<Graphic*> order;
  Canvas::CollectAllGraphics(order);
  EXPECT_EQ(order, (std::vector<Graphic*>{&a, &n, &b, &c}));

  // Third now precedes First, which keeps its order. Nested's -5 is lower still, yet N stays
  // behind A.
  third.GetComponent<Canvas>()->sortingOrder = -1;
  second.GetComponent<Canvas>()->SetEnabled(false);
  order.clear();
  Canvas::CollectAllGraphics(order);
  EXPECT_EQ(order, (std::vector<Graphic*>{&c, &a, &n}));
}

}  // namespace
