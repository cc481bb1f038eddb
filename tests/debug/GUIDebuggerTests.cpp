/*
 * Exercises the on-screen list of debug values by simulated clicks and by reading back the GUI
 * draw list. Rows are added with a getter and get an index; a click on the corner button opens the
 * list, and each frame's pass then draws a name label and a value label per row. The tests cover
 * index and place handling, styling from the settings asset and the skin, value formatting, and
 * getters that throw or remove rows. A second fixture repeats the set-up with an assets folder
 * that lacks the settings or holds a broken file.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "debug/DebugManager.h"
#include "debug/GUIDebugger.h"
#include "engine/gui/Gui.h"
#include "engine/gui/Texture2D.h"
#include "engine/scene/Ref.h"
#include "tests/debug/DebugFixture.h"

using namespace engine;
using EngineExtensions::GUIDebugger;
using EngineExtensions::GUIDebugSettings;

namespace {

class GUIDebuggerTest : public debugtest::DebugTest {
 protected:
  GUIDebugger& Debugger() { return GUIDebugger::Instance(); }

  // Opens the list with a click on the corner button (takes one frame).
  void Open() {
    // The button spans x 1017 to 1080 and y 0 to 63, so this point is inside it. The click
    // toggles, so call this only while the list is closed. A failed assertion here leaves the
    // helper, not the calling test.
    Click(1050, 30);
    Frames(1);
    ASSERT_TRUE(Debugger().isOpen());
  }
  // The texts of this frame's labels, in drawing order.
  static std::vector<std::string> Labels() {
    // Holds the last pass only. An open list gives two entries per completed row, name and then
    // value.
    std::vector<std::string> texts;
    for (const GuiDrawCommand& c : Gui::drawList())
      if (c.kind == GuiDrawKind::Label) texts.push_back(c.text);
    return texts;
  }
  // The getter keeps the bare pointer and reads it on every pass, so the text must outlive the
  // row; the tests pass literals. The added "!" tells the value label from the name label.
  int AddText(const char* text) {
    int index = -1;
    Debugger().AddString(text, [text]() -> std::optional<std::string> { return std::string(text) + "!"; }, index);
    return index;
  }
};

TEST_F(GUIDebuggerTest, IndicesCountOnAcrossClearAndClearClosesTheList) {
  EXPECT_EQ(AddText("a"), 0);
  EXPECT_EQ(AddText("b"), 1);
  Open();
  Debugger().Clear();
  EXPECT_FALSE(Debugger().isOpen());
  EXPECT_EQ(Debugger().rowCount(), 0u);
  // Numbering goes on at 2 instead of restarting, so the stale index 0 removed next cannot hit
  // this new row.
  EXPECT_EQ(AddText("c"), 2);
  Debugger().Remove(0);  // handed out before, no longer held
  Debugger().Remove(7);  // never handed out
  Frames(1);
  EXPECT_TRUE(Labels().empty()) << "closed by Clear";
  Open();
  EXPECT_EQ(Labels(), (std::vector<std::string>{"c", "c!"}));
}

TEST_F(GUIDebuggerTest, RowAddedAfterRemovalsTakesTheLastFreedPlace) {
  for (const char* label : {"A", "B", "C", "D"}) AddText(label);
  Debugger().Remove(1);
  Debugger().Remove(3);
  // If the repeated removal freed the place again, E and F would both be given D's place.
  Debugger().Remove(3);  // twice: changes nothing
  EXPECT_EQ(AddText("E"), 4);  // into D's place, freed last
  EXPECT_EQ(AddText("F"), 5);  // into B's place
  EXPECT_EQ(AddText("G"), 6);  // at the end
  Open();
  // Drawing follows places, not indices: the rows appear in index order 0, 5, 2, 4, 6.
  EXPECT_EQ(Labels(), (std::vector<std::string>{"A", "A!", "F", "F!", "C", "C!", "E", "E!", "G", "G!"}));
}

TEST_F(GUIDebuggerTest, CornerButtonTogglesAndGettersRunOnlyWhileOpen) {
  int calls = 0;
  int index = -1;
  Debugger().AddInt("count", [&calls] { return ++calls; }, index);
  Frames(3);
  EXPECT_EQ(calls, 0) << "getters of a closed list are not called";
  ASSERT_EQ(Gui::drawList().size(), 1u);
  const GuiDrawCommand& button = Gui::drawList()[0];
  EXPECT_EQ(button.kind, GuiDrawKind::Button);
  EXPECT_EQ(button.rect, Rect(1080 - 63, 0, 63, 63));
  EXPECT_EQ(button.texture, &Texture2D::blackTexture());
  EXPECT_TRUE(button.text.empty());

  // Close to the far corner of the 63 x 63 button. The click opens the list in the first of the
  // two frames and that same pass already draws the rows, hence two getter calls.
  Click(1079, 62);
  Frames(2);
  EXPECT_EQ(calls, 2) << "one call per pass";
  EXPECT_EQ(Labels(), (std::vector<std::string>{"count", "2"}));
  Click(1050, 30);
  // The click closes the list before the rows of its own pass are drawn, so the count stays at 2
  // through all three frames.
  Frames(3);
  EXPECT_EQ(calls, 2);
  Click(1000, 30);  // beside the button
  Frames(1);
  EXPECT_FALSE(Debugger().isOpen());
}

TEST_F(GUIDebuggerTest, RowsAreTwoFixedBoxesStyledFromTheSettingsOnEveryPass) {
  int index = -1;
  Debugger().AddBool("flag", [] { return true; }, index);
  Debugger().AddBool("other", [] { return false; }, index);
  Open();
  const GUIDebugSettings& settings = Debugger().settings();
  EXPECT_EQ(settings.guiItemHeight, 72.f);
  EXPECT_EQ(settings.guiItemWidth, 144.f);
  EXPECT_EQ(settings.guiStyle.padding, RectOffset(8, 8, 6, 6)) << "as the asset file has it";
  std::vector<Rect> rects;
  for (const GuiDrawCommand& c : Gui::drawList())
    if (c.kind == GuiDrawKind::Label) rects.push_back(c.rect);
  // Name box, then value box, each 144 x 72. The second row starts at y = 72.
  EXPECT_EQ(rects, (std::vector<Rect>{{0, 0, 144, 72}, {144, 0, 144, 72}, {0, 72, 144, 72}, {144, 72, 144, 72}}));
  EXPECT_EQ(Labels(), (std::vector<std::string>{"flag", "True", "other", "False"}));
  // Entry 0 is the corner button and entry 1 the first row's name, so this is the first row's
  // value.
  const GuiStyle& drawn = Gui::drawList()[2].style;
  EXPECT_EQ(drawn.fontSize, 24);
  EXPECT_EQ(drawn.padding, settings.guiStyle.padding);
  EXPECT_EQ(drawn.textColor, Gui::skin().label.textColor);
  EXPECT_TRUE(log_.Texts(LogLevel::Warning).empty());

  // The style follows edits to the asset's record and to the skin; the sizes were taken once.
  GUIDebugSettings* record = store_->LoadRecord<GUIDebugSettings>("GUIDebugSettings");
  // The debugger holds the store's own record, not a copy, which is why the edits below can reach
  // it.
  ASSERT_EQ(record, &settings);
  record->guiStyle.fontSize = 40;
  record->guiStyle.margin = {2, 2, 2, 2};
  record->guiItemWidth = 300.f;
  GuiSkin skin = Gui::skin();
  skin.label.textColor = Color::red();
  Gui::SetSkin(skin);
  Frames(1);
  const GuiDrawCommand& label = Gui::drawList()[1];
  EXPECT_EQ(label.style.fontSize, 40);
  EXPECT_EQ(label.style.textColor, Color::red());
  // The new margin of 2 shifts the box, while the width stays 144 although the record now says
  // 300.
  EXPECT_EQ(label.rect, Rect(2, 2, 144, 72));
}

enum class Mood { Calm, Angry };

struct Named {
  std::string ToString() const { return "named"; }
};

TEST_F(GUIDebuggerTest, ValueTexts) {
  // The comma shows up in the float and double rows only; the vector texts keep the point. A
  // missing string still draws its label, with empty text.
  ScopedNumberCulture comma{NumberCulture(',')};
  GUIDebugger& d = Debugger();
  int index = -1;
  d.AddBool("bool", [] { return false; }, index);
  d.AddInt("int", [] { return -42; }, index);
  d.AddFloat("float", [] { return 1.5f; }, index);
  d.AddFloat("third", [] { return 1.f / 3.f; }, index);
  d.AddString("text", []() -> std::optional<std::string> { return "hello"; }, index);
  d.AddString("no text", []() -> std::optional<std::string> { return std::nullopt; }, index);
  d.AddVector2("v2", [] { return Vector2(0.25f, -1.f); }, index);
  d.AddVector3("v3", [] { return Vector3(1.5f, 0.f, -2.f); }, index);
  d.AddCustom<DebugState>("state", [] { return DebugState::Off; }, index);
  d.AddCustom<Named>("custom", [] { return Named{}; }, index);
  d.AddCustom<double>("double", [] { return 0.1; }, index);
  Open();
  EXPECT_EQ(Labels(), (std::vector<std::string>{"bool", "False", "int", "-42", "float", "1,5", "third", "0,3333333",
                                                "text", "hello", "no text", "", "v2", "X:0.25 Y:-1", "v3",
                                                "X:1.5 Y:0 Z:-2", "state", "Off", "custom", "named", "double", "0,1"}));
}

TEST_F(GUIDebuggerTest, FailingGetterEndsThePassAndIsLogged) {
  ExpectErrorLines();
  int index = -1, failing = -1;
  AddText("before");
  Debugger().AddInt("bad", []() -> int { throw std::runtime_error("no value"); }, failing);
  AddText("after");
  Open();
  // The name is drawn before the getter is called, so "bad" appears without a value and the row
  // behind it is not reached.
  EXPECT_EQ(Labels(), (std::vector<std::string>{"before", "before!", "bad"}));
  ASSERT_EQ(log_.Texts(LogLevel::Error).size(), 1u) << "the row's group was closed, nothing to repair";
  EXPECT_NE(log_.Texts(LogLevel::Error)[0].find("no value"), std::string::npos);

  Debugger().Remove(failing);
  Frames(1);
  EXPECT_EQ(Labels(), (std::vector<std::string>{"before", "before!", "after", "after!"}));

  // A row without a getter is refused: the index comes back as -1, the row count stays at 2 and a
  // second error is logged.
  Debugger().AddInt("empty", EngineExtensions::IntGUI::GetUpdatedValue(), index);
  EXPECT_EQ(index, -1);
  EXPECT_EQ(Debugger().rowCount(), 2u);
  EXPECT_EQ(log_.Texts(LogLevel::Error).size(), 2u);
}

TEST_F(GUIDebuggerTest, GetterMayRemoveRowsDuringThePass) {
  int self = -1, other = -1;
  // The indices are captured by reference because they are assigned only after the getter is
  // built; it first runs in Open. It removes its own row and then goes on to read another capture,
  // so the callable must stay alive until it returns. Its value is still drawn, but the later row
  // is not.
  Debugger().AddInt("remover", [&] {
    Debugger().Remove(self);
    Debugger().Remove(other);
    return 1;
  }, self);
  other = AddText("removed");
  Open();
  EXPECT_EQ(Labels(), (std::vector<std::string>{"remover", "1"}));
  EXPECT_EQ(Debugger().rowCount(), 0u);
}

class GUIDebuggerWithoutAssetTest : public GUIDebuggerTest {
 protected:
  void SetUp() override {
    // Must come before the base SetUp, which reads the flag there to decide whether to install the
    // project's store. In these tests store_ therefore stays null.
    installAssets_ = false;
    GUIDebuggerTest::SetUp();
    engine().AddSubsystem<AssetStore>(data_.path());  // an assets folder without the settings
  }
};

TEST_F(GUIDebuggerWithoutAssetTest, MissingSettingsGiveTheNewRecordValuesAndOneWarning) {
  AddText("a");
  AddText("b");
  Open();
  const GUIDebugSettings& settings = Debugger().settings();
  EXPECT_EQ(settings.guiItemHeight, 72.f);
  EXPECT_EQ(settings.guiItemWidth, 144.f);
  EXPECT_EQ(settings.guiStyle.fontSize, 24);
  const GuiDrawCommand& label = Gui::drawList()[1];
  EXPECT_EQ(label.rect, Rect(0, 0, 144, 72));
  EXPECT_EQ(label.style.fontSize, 24);
  EXPECT_EQ(label.style.padding, RectOffset()) << "an unset offset is zero";
  EXPECT_EQ(label.style.margin, RectOffset());
  // Two rows and a drawn frame still give a single warning, so it is not repeated per row or per
  // pass.
  EXPECT_EQ(log_.Texts(LogLevel::Warning).size(), 1u);
  EXPECT_TRUE(log_.Texts(LogLevel::Error).empty());
}

TEST_F(GUIDebuggerWithoutAssetTest, BrokenSettingsAreReportedAndTheDefaultsStand) {
  ExpectErrorLines();
  // Written before the first use of the debugger in this test, so the broken file is what it
  // finds. The height is a string where a number belongs.
  std::ofstream(data_.path() / "GUIDebugSettings.json") << R"({"format": "record", "type": "GUIDebugSettings",
    "fields": {"guiItemHeight": "tall"}})";
  AddText("a");
  EXPECT_EQ(Debugger().settings().guiItemHeight, 72.f);
  ASSERT_EQ(log_.Texts(LogLevel::Error).size(), 1u);
  EXPECT_NE(log_.Texts(LogLevel::Error)[0].find("GUIDebugSettings"), std::string::npos);
  // A file that exists but cannot be read counts as an error only; the warning is for a missing
  // one.
  EXPECT_TRUE(log_.Texts(LogLevel::Warning).empty());
  Open();
  EXPECT_EQ(Gui::drawList()[1].rect, Rect(0, 0, 144, 72));
}

}  // namespace
