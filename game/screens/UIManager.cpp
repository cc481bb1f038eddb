/*
 * Works the scene's panels, fade image and texts through references that scene data fills in by
 * way of the two Register functions. Panel switches a single object; UIManager walks its panel
 * list and picks by type, keeping no record of its own of what is visible. A reference that is
 * empty is passed over, so a scene may leave out a text, a panel object or the fade image.
 * PrepareForPlay makes room in the texts that the later calls write during play.
 */
#include "game/screens/UIManager.h"

#include <cstdio>
#include <string>

#include "engine/data/TypeRegistry.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelNumber.h"
#include "toolkit/core/TransformExtensions.h"

using namespace engine;

void Panel::Show() {
  if (SceneObject* object = panelObject.get()) EngineExtensions::Show(*object);
}
void Panel::Hide() {
  if (SceneObject* object = panelObject.get()) EngineExtensions::Hide(*object);
}

void Panel::Register(TypeRegistry& types) {
  // A value added to PanelType needs its own pair here before data can name it.
  types.Enum<PanelType>("PanelType", {{"None", PanelType::None},
                                      {"All", PanelType::All},
                                      {"TapToPlay", PanelType::TapToPlay},
                                      {"Gameplay", PanelType::Gameplay},
                                      {"Win", PanelType::Win},
                                      {"Lose", PanelType::Lose},
                                      {"Tutorial", PanelType::Tutorial},
                                      {"Input", PanelType::Input}});
  types.Enum<FadeType>("FadeType", {{"In", FadeType::In}, {"Out", FadeType::Out}});
  types.Type<Panel>("Panel").Field("panelObject", &Panel::panelObject).Field("panelType", &Panel::panelType);
}

Tween UIManager::Fade(FadeType fadeType, float duration, Ease ease) {
  Image* image = fadeImage.get();
  if (!image) return {};
  // In raises the image to opaque, so it covers the view; Out clears it and uncovers the view.
  Tween fade = Tweens::FadeAlpha(*image, fadeType == FadeType::In ? 1.f : 0.f, duration, ease);
  // Once faded, the image lets taps through, whichever way it went.
  fade.OnComplete(*image, [image] { image->raycastTarget = false; });
  return fade;
}

void UIManager::ShowPanel(PanelType panelType, bool hideOthers) {
  for (Panel& panel : panels) {
    // Showing and hiding share one pass, so the order of calls matters: Gameplay with hideOthers,
    // then Input without it, leaves both up, while the reverse order would hide Input again. For
    // All the first test holds for each panel, so hideOthers changes nothing.
    if (panel.panelType == panelType || panelType == PanelType::All)
      panel.Show();
    else if (hideOthers)
      panel.Hide();
  }
}

void UIManager::HidePanel(PanelType panelType) {
  for (Panel& panel : panels)
    if (panel.panelType == panelType || panelType == PanelType::All) panel.Hide();
}

bool UIManager::IsShown(PanelType panelType) const {
  // Asks the objects themselves, so a panel switched by other code is reported correctly too. A
  // panel without an object counts as hidden.
  for (const Panel& panel : panels)
    if ((panel.panelType == panelType || panelType == PanelType::All) && panel.panelObject &&
        panel.panelObject->activeSelf())
      return true;
  return false;
}

// The list copies the references, not the texts, so the reserve reaches the scene's own strings.
// It changes capacity only and leaves the authored wording as it is.
void UIManager::PrepareForPlay() {
  // Room for the longest texts set in play ("Level 100000 Completed", a bag count).
  for (const Ref<Text>& ref : {winLevelText, loseLevelText, remainingBagText, loseReasonText})
    if (Text* text = ref.get()) text->text.reserve(kTextRoom);
}

void UIManager::UpdateLevelTexts() {
  const long long shown = ShownLevelNumber();
  // Even a 19-digit number fits: 6 characters before it, 10 after it and the terminator make 36 of
  // the 48.
  char line[kTextRoom];
  if (Text* text = winLevelText.get()) {
    std::snprintf(line, sizeof line, "Level %lld Completed", shown);
    text->SetText(line);
  }
  // Both outcomes are written in each call, so either panel is ready before the level is decided.
  if (Text* text = loseLevelText.get()) {
    std::snprintf(line, sizeof line, "Level %lld Failed", shown);
    text->SetText(line);
  }
}

void UIManager::RemainingBags() {
  // A snapshot of the list's size: the text does not follow the list, so this has to be called
  // again after a bag joins or leaves.
  if (Text* text = remainingBagText.get())
    text->SetText(std::to_string(GameManager::Instance().elements.size()));
}

void UIManager::ShowLoseReason(LoseReason reason) {
  if (Text* text = loseReasonText.get()) text->SetText(LoseReasonText(reason));
}

void UIManager::Register(TypeRegistry& types) {
  types.Type<UIManager>("UIManager")
      .Field("fadeImage", &UIManager::fadeImage)
      .Field("panels", &UIManager::panels)
      .Field("winLevelText", &UIManager::winLevelText)
      .Field("loseLevelText", &UIManager::loseLevelText)
      .Field("remainingBagText", &UIManager::remainingBagText)
      .Field("currentLevelText", &UIManager::currentLevelText)
      .Field("loseReasonText", &UIManager::loseReasonText)
      .Operation("HidePanel", &UIManager::HidePanel)
      .Operation("UpdateLevelTexts", &UIManager::UpdateLevelTexts)
      .Operation("RemainingBags", &UIManager::RemainingBags);
}
