/*
 * Builds small canvases, runs a frame and inspects the ImGui draw data that UiPainter produces,
 * without rendering it. Elements are told apart by colour: BoundsOf finds the extent of one colour
 * and ColourOrder the order in which colours were drawn. Each element under test therefore needs
 * its own opaque colour. The last test covers the choice of font size alone and needs no scene.
 */
#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <cfloat>

#include "engine/gl/UiPainter.h"
#include "engine/gui/Gui.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Text.h"
#include "support/UiFixture.h"

using namespace engine;

namespace {

// Starts inside out, so the first point added sets all four sides. If no vertex matches it stays
// that way, and the position checks fail by a huge margin.
struct Bounds {
  float x0 = FLT_MAX, y0 = FLT_MAX, x1 = -FLT_MAX, y1 = -FLT_MAX;
  void Add(ImVec2 p) {
    x0 = std::min(x0, p.x), y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
  }
  float width() const { return x1 - x0; }
};

// The vertices of `data` in the colour `color` (opaque, as ImGui packs it).
Bounds BoundsOf(const ImDrawData& data, Color color) {
  // Colours are compared in packed form, alpha included. The outer vertices of ImGui's
  // anti-aliased edges fade to alpha 0, so they do not match and do not widen the bounds.
  const ImU32 packed = ImGui::ColorConvertFloat4ToU32(ImVec4(color.r, color.g, color.b, color.a));
  Bounds b;
  for (int l = 0; l < data.CmdListsCount; ++l)
    for (const ImDrawVert& v : data.CmdLists[l]->VtxBuffer)
      if (v.col == packed) b.Add(v.pos);
  return b;
}

// The order in which colours first appear among the vertices.
std::vector<ImU32> ColourOrder(const ImDrawData& data) {
  // Vertices that are not fully opaque are passed over, which keeps the faded edges from being
  // listed as extra colours.
  std::vector<ImU32> order;
  for (int l = 0; l < data.CmdListsCount; ++l)
    for (const ImDrawVert& v : data.CmdLists[l]->VtxBuffer)
      if ((v.col >> 24) == 255 && std::find(order.begin(), order.end(), v.col) == order.end())
        order.push_back(v.col);
  return order;
}

class GuiDrawer : public Component {
 public:
  // Draws a white rectangle from (10, 20) to (40, 60) in GUI coordinates; white sets it apart from
  // the canvas images.
  void OnGui() override { Gui::DrawTexture(Rect(10.f, 20.f, 30.f, 40.f), Texture2D::whiteTexture()); }
};

class UiPainterTest : public testsupport::UiTest {
 protected:
  gl::UiPainter painter_;
};

// Canvas rectangles count from the bottom-left with y up; the painter's space (like the GUI's)
// from the top-left with y down.
TEST_F(UiPainterTest, PlacesCanvasImagesFlippedAndScaled) {
  SceneObject& canvas = MakeCanvas();
  MakeImage("Red", canvas, Rect(20.f, 30.f, 100.f, 50.f)).color = Color::red();
  Frames(1);
  // The image spans y 30 to 80 from the bottom, so from the top it runs from 1920 - 80 = 1840 to
  // 1920 - 30 = 1890. The upper edge on the canvas becomes the smaller y.
  Bounds red = BoundsOf(painter_.Paint(1080, 1920), Color::red());
  EXPECT_NEAR(red.x0, 20.f, 1.f);
  EXPECT_NEAR(red.x1, 120.f, 1.f);
  EXPECT_NEAR(red.y0, 1920.f - 80.f, 1.f);
  EXPECT_NEAR(red.y1, 1920.f - 30.f, 1.f);

  auto& scaler = canvas.AddComponent<CanvasScaler>();
  scaler.scaleFactor = 0.5f;  // half a pixel per canvas unit
  // No frame runs in between, so the new factor has to be picked up by Paint itself. Left goes
  // from 20 to 10 and the bottom edge from 30 to 15 px above the lower border.
  red = BoundsOf(painter_.Paint(1080, 1920), Color::red());
  EXPECT_NEAR(red.x0, 10.f, 1.f);
  EXPECT_NEAR(red.y1, 1920.f - 15.f, 1.f);
}

TEST_F(UiPainterTest, DrawsCanvasInSiblingOrderThenTheGuiOnTop) {
  SceneObject& canvas = MakeCanvas();
  // Creation order sets sibling order here: Back comes before Front and must be drawn first, or it
  // would cover it.
  MakeImage("Back", canvas, Rect(0, 0, 200, 200)).color = Color::blue();
  MakeImage("Front", canvas, Rect(50, 50, 100, 100)).color = Color::green();
  Image& hidden = MakeImage("Hidden", canvas, Rect(0, 0, 10, 10));
  hidden.color = Color(1.f, 0.f, 1.f, 0.f);  // fully transparent: nothing to draw
  SceneObject::Create("Gui").AddComponent<GuiDrawer>();
  Frames(1);
  const ImDrawData& data = painter_.Paint(1080, 1920);
  auto packed = [](Color c) { return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a)); };
  // The GUI's white comes last, so it lies over the canvas although its object is no child of it.
  EXPECT_EQ(ColourOrder(data),
            (std::vector<ImU32>{packed(Color::blue()), packed(Color::green()), packed(Color::white())}));
  Bounds gui = BoundsOf(data, Color::white());  // GUI space is already top-left, y down
  EXPECT_NEAR(gui.x0, 10.f, 1.f);
  EXPECT_NEAR(gui.y0, 20.f, 1.f);
  EXPECT_NEAR(gui.y1, 60.f, 1.f);
}

TEST_F(UiPainterTest, CircleImagesFillTheEllipseInTheirRectangle) {
  SceneObject& canvas = MakeCanvas();
  // Width and height differ, so a true circle fitted to either side would fail one of the two
  // checks below.
  Image& dot = MakeImage("Dot", canvas, Rect(100, 100, 200, 100));
  dot.shape = ImageShape::Circle;
  dot.color = Color::red();
  Frames(1);
  Bounds b = BoundsOf(painter_.Paint(1080, 1920), Color::red());
  // The tolerance is wider than for rectangles, as the outline is made of straight segments that
  // may fall slightly short of the true edge.
  EXPECT_NEAR(b.width(), 200.f, 1.5f);
  EXPECT_NEAR(b.y1 - b.y0, 100.f, 1.5f);
}

TEST_F(UiPainterTest, TextsKeepTheirAlignmentAndDrawBoldRunsWider) {
  // Glyph bounds need a real font; without one there would be no text vertices to measure.
  if (!painter_.fonts().hasFaces()) GTEST_SKIP() << "no text font installed (fonts-dejavu-core)";
  SceneObject& canvas = MakeCanvas();
  // The box covers y 1000 to 1100 on the canvas, which is 820 to 920 in the painter's space.
  Text& plain = MakeElement("Plain", canvas, Rect(0, 1000, 1000, 100)).sceneObject().AddComponent<Text>();
  plain.text = "Wide words";
  plain.color = Color::red();
  plain.alignment = TextAnchor::MiddleRight;
  Text& bold = MakeElement("Bold", canvas, Rect(0, 800, 1000, 100)).sceneObject().AddComponent<Text>();
  bold.text = "<b>Wide words</b>";
  bold.color = Color::blue();
  Frames(1);
  const ImDrawData& data = painter_.Paint(1080, 1920);
  // Both bounds come from the same paint, so the two texts are measured under the same scale and
  // fonts.
  Bounds r = BoundsOf(data, Color::red()), b = BoundsOf(data, Color::blue());
  EXPECT_NEAR(r.x1, 1000.f, 3.f);    // right-aligned in its box
  EXPECT_GT(r.y0, 1920.f - 1100.f);  // and inside it, vertically centred
  EXPECT_LT(r.y1, 1920.f - 1000.f);
  // Bold sets no alignment, so its left edge shows that the default starts at the left of the box.
  EXPECT_NEAR(b.x0, 0.f, 3.f);
  // The same words in both texts, so the extra 5% can only come from the bold face.
  EXPECT_GT(b.width(), r.width() * 1.05f);
  // 36 canvas units of em: capitals are roughly three quarters of it tall.
  EXPECT_NEAR(r.y1 - r.y0, 27.f, 5.f);
}

TEST(FontLibrary, BakesExactSmallSizesAndStepsLargeOnes) {
  struct Case {
    float em;
    int baked;
  };
  // The rows show the rounding getting coarser: 18.4 goes to 18, 43 to 44 (a multiple of 4), and
  // 83 to 80 but 85 to 88 (multiples of 8). Sizes outside the range are held at its ends, 2 at 6
  // and 500 at 128. Coarser steps mean that fewer distinct large sizes are baked.
  const Case cases[] = {{2.f, 6},   {18.4f, 18}, {40.f, 40}, {41.f, 40},   {43.f, 44},
                        {79.f, 80}, {83.f, 80},  {85.f, 88}, {127.f, 128}, {500.f, 128}};
  for (const Case& c : cases) EXPECT_EQ(gl::FontLibrary::BakedSize(c.em), c.baked) << c.em;
}

}  // namespace
