/*
 * Drives the immediate-mode GUI and its layout through whole engine frames and checks the clicks,
 * rectangles and styles that come out. A probe component runs the test's lambda in each OnGui
 * pass; pointer events are queued through Input before Frames runs, and the test then reads its
 * click counter or Gui::drawList(). The fixture pins the screen to 1080 by 1920, because the
 * expected rectangles and the flip from GUI to pointer coordinates rest on that size. The lambdas
 * capture test locals by reference, so they must not run once the test body has returned.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/Screen.h"
#include "engine/gui/Gui.h"
#include "engine/input/Input.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

// Runs a GUI callback in every OnGui pass.
class GuiProbe : public Component {
 public:
  // Empty by default, and OnGui then does nothing; a test may swap or clear it between frames to
  // change what is drawn.
  std::function<void()> draw;
  void OnGui() override {
    if (draw) draw();
  }
};

class GuiTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    // Saved before SetSize overwrites it; TearDown puts it back so that later tests in the same
    // process see the earlier size.
    savedWidth_ = Screen::width();
    savedHeight_ = Screen::height();
    // Set ahead of the base SetUp, so whatever that starts already finds this size.
    Screen::SetSize(1080, 1920);
    EngineTest::SetUp();
    probe = &SceneObject::Create("Probe").AddComponent<GuiProbe>();
  }
  void TearDown() override {
    EngineTest::TearDown();
    Screen::SetSize(savedWidth_, savedHeight_);
  }
  // A GUI point (top-left origin) as the pointer position the window would report.
  static Vector2 Screen(float guiX, float guiY) { return {guiX, 1920.f - guiY}; }

  // Not owned here; valid only as long as the probe's component lives.
  GuiProbe* probe = nullptr;

 private:
  int savedWidth_ = 1080, savedHeight_ = 1920;
};

TEST_F(GuiTest, TopRightButtonReportsOneClickPerPressAndRelease) {
  // 1080 - 63 puts the left edge at x = 1017, so the button covers 1017 to 1080 across and 0 to 63
  // down.
  const Rect corner(static_cast<float>(engine::Screen::width()) - 63.f, 0.f, 63.f, 63.f);
  int clicks = 0;
  probe->draw = [&] {
    if (Gui::Button(corner, GuiContent(Texture2D::blackTexture()))) ++clicks;
  };

  // GUI point (1050, 30) becomes pointer position (1050, 1890), which lies on the button.
  Input::PushPointerDown(0, Screen(1050, 30));
  Frames(3);  // held across frames
  EXPECT_EQ(clicks, 0);
  // Released at another point of the same button: the spot may differ as long as both lie inside.
  // The three frames that follow must not count the release again.
  Input::PushPointerUp(0, Screen(1040, 20));
  Frames(3);
  EXPECT_EQ(clicks, 1);

  // press and release between two frames
  Input::PushPointerDown(0, Screen(1050, 30));
  // Both events wait in the queue when the frame starts, so a button that looked only at the held
  // state would miss this click.
  Input::PushPointerUp(0, Screen(1050, 30));
  Frames(1);
  EXPECT_EQ(clicks, 2);

  // One command after seven frames: the list describes the latest frame and does not pile up. The
  // ASSERT also protects the index below.
  ASSERT_EQ(Gui::drawList().size(), 1u);
  const GuiDrawCommand& drawn = Gui::drawList()[0];
  EXPECT_EQ(drawn.kind, GuiDrawKind::Button);
  EXPECT_EQ(drawn.rect, Rect(1017, 0, 63, 63));
  EXPECT_EQ(drawn.texture, &Texture2D::blackTexture());
  EXPECT_TRUE(drawn.text.empty());
}

struct PressCase {
  const char* name;
  Vector2 press, release;  // GUI space
  int pointerId;
  bool clicks;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the case name instead of
// the raw bytes of the struct.
void PrintTo(const PressCase& c, std::ostream* os) { *os << '"' << c.name << '"'; }

class GuiButtonPress : public GuiTest, public ::testing::WithParamInterface<PressCase> {};

TEST_P(GuiButtonPress, ClickNeedsPressAndReleaseInside) {
  const Rect r(100, 100, 63, 63);
  int clicks = 0;
  probe->draw = [&] {
    if (Gui::Button(r, "b")) ++clicks;
  };
  const PressCase& c = GetParam();
  Input::PushPointerDown(c.pointerId, Screen(c.press.x, c.press.y));
  // The pointer strays outside the button in between; only the press and release points decide.
  Input::PushPointerMove(c.pointerId, Screen(500, 500));
  Input::PushPointerUp(c.pointerId, Screen(c.release.x, c.release.y));
  // The first frame takes all three events; the second shows that a click is not repeated.
  Frames(2);
  EXPECT_EQ(clicks, c.clicks ? 1 : 0);
}

// The button spans 100 to 163 on both axes, so 150 is inside while 170 and 90 are outside. In the
// last case GUI y = 1810 becomes pointer y = 110: a button that compared raw pointer coordinates
// would report a click there.
INSTANTIATE_TEST_SUITE_P(Cases, GuiButtonPress,
                         ::testing::Values(PressCase{"Inside", {110, 110}, {150, 150}, 0, true},
                                           PressCase{"MouseInside", {110, 110}, {150, 150}, Input::kMouseLeft, true},
                                           PressCase{"RightButton", {110, 110}, {150, 150}, Input::kMouseRight, false},
                                           PressCase{"ReleasedOutside", {110, 110}, {170, 150}, 0, false},
                                           PressCase{"PressedOutside", {90, 110}, {150, 150}, 0, false},
                                           PressCase{"PointerYIsFlipped", {110, 1810}, {110, 1810}, 0, false}),
                         [](const auto& tpi) { return std::string(tpi.param.name); });

struct RowsCase {
  const char* name;
  RectOffset margin;
  std::vector<Rect> expected;  // left and right label of row 0, then of row 1
};
void PrintTo(const RowsCase& c, std::ostream* os) { *os << '"' << c.name << '"'; }

class GuiLayoutRows : public GuiTest, public ::testing::WithParamInterface<RowsCase> {};

TEST_P(GuiLayoutRows, RowsOfTwoFixedLabelsStackFromTheTopLeft) {
  const GuiLayoutOptions options{GuiLayout::Height(72), GuiLayout::Width(144)};
  probe->draw = [&] {
    for (const char* label : {"speed", "level"}) {
      GuiLayout::BeginHorizontal();
      GuiStyle style = Gui::skin().label;
      style.fontSize = 24;
      style.margin = GetParam().margin;
      GuiLayout::Label(label, style, options);
      GuiLayout::Label("1.5", style, options);
      GuiLayout::EndHorizontal();
    }
  };
  Frames(1);
  std::vector<Rect> rects;
  // Draw order is call order, left label before right and row 0 before row 1, which makes index 2
  // the first label of the second row.
  for (const GuiDrawCommand& c : Gui::drawList()) rects.push_back(c.rect);
  EXPECT_EQ(rects, GetParam().expected);
  EXPECT_EQ(Gui::drawList()[2].text, "level");
  EXPECT_EQ(Gui::drawList()[2].style.fontSize, 24);
  EXPECT_TRUE(log_.Texts(LogLevel::Error).empty());
}

// With margins left 4, right 6, top 2, bottom 8, the second label starts at 4 + 144 + max(6, 4) =
// 154. The second row starts at 2 + 72 + 8 + 2 = 84, since vertical margins add up between rows.
INSTANTIATE_TEST_SUITE_P(
    Cases, GuiLayoutRows,
    ::testing::Values(RowsCase{"NoMargin", {}, {{0, 0, 144, 72}, {144, 0, 144, 72}, {0, 72, 144, 72}, {144, 72, 144, 72}}},
                      // neighbours share the larger facing margin; rows keep their own outer margins
                      RowsCase{"Margins", {4, 6, 2, 8}, {{4, 2, 144, 72}, {154, 2, 144, 72}, {4, 84, 144, 72}, {154, 84, 144, 72}}}),
    [](const auto& tpi) { return std::string(tpi.param.name); });

TEST_F(GuiTest, LayoutRestartsEveryFrameAndUnfixedLabelsTakeTheirTextSize) {
  probe->draw = [&] { GuiLayout::Label("abcd"); };
  // A layout position carried over from the first frame would push the second frame's label away
  // from the margins.
  Frames(2);
  ASSERT_EQ(Gui::drawList().size(), 1u);
  const GuiStyle& label = GuiSkin::Default().label;
  const Vector2 size = label.CalcSize("abcd");
  EXPECT_EQ(Gui::drawList()[0].rect,
            Rect(static_cast<float>(label.margin.left), static_cast<float>(label.margin.top), size.x, size.y));
  // Four characters, each half the font size wide, plus the horizontal padding.
  EXPECT_FLOAT_EQ(size.x, 4 * GuiStyle::kDefaultFontSize * 0.5f + static_cast<float>(label.padding.horizontal()));

  probe->draw = nullptr;
  Frames(1);
  EXPECT_TRUE(Gui::drawList().empty());
}

TEST_F(GuiTest, CopiedStyleLeavesTheSkinAlone) {
  // Declared outside the lambda so that the values set during the pass can be inspected after the
  // frame.
  GuiStyle copy;
  probe->draw = [&] {
    copy = Gui::skin().label;
    copy.fontSize = 40;
    copy.padding = {1, 2, 3, 4};
    copy.overflow = {5, 5, 5, 5};
  };
  Frames(1);
  EXPECT_EQ(Gui::skin().label.fontSize, GuiSkin::Default().label.fontSize);
  EXPECT_EQ(Gui::skin().label.padding, GuiSkin::Default().label.padding);
  // Alignment and text colour were not touched on the copy, so they still have to match the skin
  // it was taken from.
  EXPECT_EQ(copy.alignment, GuiSkin::Default().label.alignment);
  EXPECT_EQ(copy.textColor, GuiSkin::Default().label.textColor);
}

TEST_F(GuiTest, UnbalancedGroupsAreReportedAndRepaired) {
  ExpectErrorLines();
  probe->draw = [&] {
    // Closes a group that was never opened, then opens one that is never closed; two error lines
    // are expected for the two mistakes.
    GuiLayout::EndVertical();
    GuiLayout::BeginHorizontal();
  };
  Frames(1);
  EXPECT_EQ(log_.Texts(LogLevel::Error).size(), 2u);
  probe->draw = [&] { GuiLayout::Label("x", {GuiLayout::Width(10), GuiLayout::Height(10)}); };
  // The next frame shows the repair: the label starts at its own margins, with no leftover group
  // shifting it.
  Frames(1);
  const RectOffset& m = GuiSkin::Default().label.margin;
  EXPECT_EQ(Gui::drawList()[0].rect.position(), Vector2(static_cast<float>(m.left), static_cast<float>(m.top)));
}

TEST_F(GuiTest, PlainBlackTextureIsOpaqueBlack) {
  EXPECT_EQ(Texture2D::blackTexture().fill, Color::black());
  EXPECT_GT(Texture2D::blackTexture().width, 0);
}

}  // namespace
