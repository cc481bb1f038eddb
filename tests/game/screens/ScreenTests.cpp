// Panels by type, the level and bag texts, and the fade.

#include "engine/core/Settings.h"
#include "engine/tween/Tweens.h"
#include "game/HallFixture.h"
#include "game/flow/LevelManager.h"

using namespace engine;
using gametest::HallTest;

namespace {

// Each test sets up a known screen, calls the ui once or more, and reads the outcome from the
// panel objects, the texts or the fade image. Given fixes the starting visibility, so a test does
// not depend on what an earlier call left shown. Tests that need an unusual panel list pass their
// own to ReadScreens before touching the ui.
class ScreenTest : public HallTest {
 protected:
  // Sets the visibility of every panel: the types listed are shown.
  void Given(std::initializer_list<PanelType> shown) {
    // A type that is not listed is hidden, so Given({}) starts from an empty screen.
    for (auto& [type, object] : panels)
      object->SetActive(std::find(shown.begin(), shown.end(), type) != shown.end());
  }
};

TEST_F(ScreenTest, ShowAndHideByType) {
  const std::vector<PanelType> all = {PanelType::TapToPlay, PanelType::Gameplay, PanelType::Win,
                                      PanelType::Lose,      PanelType::Tutorial, PanelType::Input};
  Given({});
  ui->ShowPanel(PanelType::All, false);
  EXPECT_EQ(VisiblePanels(), all);
  Given({});
  // With true a shown panel replaces the others, yet for All none may be hidden again by the next.
  ui->ShowPanel(PanelType::All, true);
  EXPECT_EQ(VisiblePanels(), all);
  ui->HidePanel(PanelType::All);
  EXPECT_TRUE(VisiblePanels().empty());

  Given({PanelType::Gameplay, PanelType::Tutorial});
  ui->ShowPanel(PanelType::Win, false);
  // Win joins the two panels already up; the expected list follows panel order, not the order of
  // showing.
  EXPECT_EQ(VisiblePanels(),
            (std::vector<PanelType>{PanelType::Gameplay, PanelType::Win, PanelType::Tutorial}));
  ui->ShowPanel(PanelType::Lose, true);
  EXPECT_EQ(VisiblePanels(), std::vector<PanelType>{PanelType::Lose});
  ui->HidePanel(PanelType::Lose);
  EXPECT_TRUE(VisiblePanels().empty());
}

TEST_F(ScreenTest, PanelsOfOneTypeGoTogether) {
  std::vector<PanelEntry> list = DefaultPanels();
  list.push_back({"SecondWin", PanelType::Win});
  ReadScreens(list);
  // panels keeps one object per type, so the second Win panel is checked through its own object.
  SceneObject& extra = ScreenObject("SecondWin");
  ui->ShowPanel(PanelType::Win, true);
  EXPECT_TRUE(extra.activeSelf());
  EXPECT_TRUE(panels[PanelType::Win]->activeSelf());
  ui->HidePanel(PanelType::Win);
  EXPECT_FALSE(extra.activeSelf());
  EXPECT_FALSE(panels[PanelType::Win]->activeSelf());
}

// A panel whose object is missing or destroyed is passed over; the others still go.
TEST_F(ScreenTest, APanelWithoutItsObjectIsSkipped) {
  std::vector<PanelEntry> list = DefaultPanels();
  list.insert(list.begin(), {"", PanelType::Win});
  // Both broken entries now stand ahead of the real Win entry, so a walk that stopped at either
  // would never show it.
  list.insert(list.begin(), {"DestroyedWin", PanelType::Win});
  ReadScreens(list);
  ASSERT_EQ(ui->panelList().size(), list.size());
  SceneObject& doomed = ScreenObject("DestroyedWin");
  // Given switches objects through this map, so Win must point at the surviving panel before the
  // other is destroyed.
  panels[PanelType::Win] = &ScreenObject("Panel4");
  Destroy(doomed);
  Frames(1);
  Given({PanelType::Gameplay});
  ui->ShowPanel(PanelType::Win, true);
  EXPECT_EQ(VisiblePanels(), std::vector<PanelType>{PanelType::Win});
  ui->HidePanel(PanelType::All);
  EXPECT_TRUE(VisiblePanels().empty());
}

TEST_F(ScreenTest, LevelTextsShowTheStoredNumberPlusOne) {
  for (auto [stored, shown] : {std::pair{0, "1"}, std::pair{4, "5"}}) {
    Settings::Stored().SetInt(LevelManager::PrefsLevelKey, stored);
    ui->UpdateLevelTexts();
    EXPECT_EQ(winText->text, std::string("Level ") + shown + " Completed");
    EXPECT_EQ(loseText->text, std::string("Level ") + shown + " Failed");
  }
  ReadScreens(DefaultPanels(), false);
  ui->UpdateLevelTexts();  // missing texts are skipped
}

TEST_F(ScreenTest, RemainingBagsWritesTheWaitingCount) {
  ui->RemainingBags();
  EXPECT_EQ(bagText->text, "0");
  AddSection("Red", 7);
  ui->RemainingBags();
  EXPECT_EQ(bagText->text, "7");
}

TEST_F(ScreenTest, FadeInCoversButLetsTapsThrough) {
  // Starting from clear means the final alpha of 1 can only come from the tween.
  fade->SetAlpha(0.f);
  Tween tween = ui->Fade(FadeType::In, 0.3f, Ease::InOutSine);
  EXPECT_TRUE(tween.running());
  // Two frames beyond the duration keep frame rounding from leaving the tween just short of its
  // end.
  Seconds(0.3f + 2 * gametest::kFrame);
  EXPECT_TRUE(tween.completed());
  EXPECT_EQ(fade->alpha(), 1.f);
  EXPECT_FALSE(fade->raycastTarget);
}

}  // namespace
