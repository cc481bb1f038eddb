#pragma once
// UIManager: the screen layer of one scene. Panels shown and hidden by type, the full-screen fade
// that covers the view while a level is created, and the level and remaining-bag texts.
//
// Panel visibility over one level (every call acts on all panels of the type, in list order):
//   | moment          | calls                                                  | visible after          |
//   |-----------------|--------------------------------------------------------|------------------------|
//   | scene load      | none (as authored)                                     | tap-to-play            |
//   | start of play   | ShowPanel(Gameplay, true), ShowPanel(Gameplay, false), | gameplay, input        |
//   |                 | ShowPanel(Input, false)                                |                        |
//   | win / loss      | ShowPanel(Win, true) / ShowPanel(Lose, true)           | win / lose alone       |
// The fade image is authored opaque and catching the pointer; every completed fade clears its
// pointer-target flag, so after the first fade taps reach the surfaces behind it.

#include <vector>

#include "engine/scene/Ref.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"
#include "game/flow/LoseReason.h"
#include "game/screens/FadeType.h"
#include "game/screens/Panel.h"
#include "game/screens/PanelType.h"
#include "toolkit/core/SceneSingleton.h"

namespace engine {
class Image;
class Text;
class TypeRegistry;
}  // namespace engine

class UIManager : public EngineExtensions::SceneSingleton<UIManager> {
 private:  // authored in the scene
  engine::Ref<engine::Image> fadeImage;
  std::vector<Panel> panels;
  engine::Ref<engine::Text> winLevelText;
  engine::Ref<engine::Text> loseLevelText;
  engine::Ref<engine::Text> remainingBagText;
  engine::Ref<engine::Text> loseReasonText;  ///< the lose panel's line saying why

 public:
  engine::Ref<engine::Text> currentLevelText;  ///< authored; no operation writes it

  // Tweens the fade image's alpha to 1 (In) or 0 (Out) over `duration` seconds of game time; on
  // completion the image stops catching the pointer. Answers the tween, to co_await; an empty
  // handle (which a routine passes at once) when there is no fade image.
  engine::Tween Fade(FadeType fadeType, float duration, engine::Ease ease);
  // Shows every panel of `panelType` (every panel for All); with `hideOthers`, hides the rest.
  void ShowPanel(PanelType panelType, bool hideOthers);
  // Hides every panel of `panelType` (every panel for All); leaves the others as they are.
  void HidePanel(PanelType panelType);
  // Whether a panel of `panelType` is shown (any panel for All).
  bool IsShown(PanelType panelType) const;
  // "Level {n} Completed" / "Level {n} Failed" with the shown level (stored number plus one) on
  // the texts that exist.
  void UpdateLevelTexts();
  void PrepareForPlay() override;
  static constexpr size_t kTextRoom = 48;
  // The count of the hub's waiting bags, in decimal, on the remaining-bag text.
  void RemainingBags();
  // The line for `reason` (LoseReasonText) on the lose panel's reason text, when there is one.
  void ShowLoseReason(LoseReason reason);

  // The authored panels, for the debug tools.
  const std::vector<Panel>& panelList() const { return panels; }

  // Fields fadeImage, panels, winLevelText, loseLevelText, remainingBagText, currentLevelText,
  // loseReasonText; operations HidePanel(PanelType), UpdateLevelTexts, RemainingBags.
  static void Register(engine::TypeRegistry& types);
};
