/*
 * Draws a dimmed "Paused" screen from GUI labels and keeps the optional action offered on it.
 * Everything is sized as fractions of the current Screen, so the layout follows a resize. The
 * button is only a drawn label here; its area comes from PauseActionRect.
 */
#include "engine/gl/PausePanel.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Screen.h"
#include "engine/gui/Gui.h"

namespace engine::gl {

void PauseAction::Set(std::string label, std::function<void()> action) {
  // Label and action are kept both or neither: a null action clears the label, and an empty label
  // then drops the action.
  label_ = action ? std::move(label) : std::string();
  action_ = label_.empty() ? nullptr : std::move(action);
  pressed_ = false;
}

// On a 1000 x 500 screen this gives x 250, y 300, 500 wide, 40 high.
Rect PauseActionRect() {
  const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
  return Rect(w * 0.25f, h * 0.6f, w * 0.5f, h * 0.08f);
}

void DrawPausePanel(std::string_view actionLabel) {
  const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
  GuiStyle shade = Gui::skin().label;
  shade.background = Color(0.f, 0.f, 0.f, 0.55f);
  Gui::Label(Rect(0.f, 0.f, w, h), "", shade);  // a label draws its style's background too
  GuiStyle title = Gui::skin().label;
  title.alignment = TextAnchor::MiddleCenter;
  title.fontStyle = FontStyle::Bold;
  // At least 1, since a height of 8 would round 0.48 down to 0.
  title.fontSize = std::max(1, static_cast<int>(std::lround(h * 0.06f)));
  Gui::Label(Rect(0.f, h * 0.38f, w, h * 0.1f), "Paused", title);
  GuiStyle hint = title;
  hint.fontStyle = FontStyle::Normal;
  hint.fontSize = std::max(1, static_cast<int>(std::lround(h * 0.025f)));
  Gui::Label(Rect(0.f, h * 0.5f, w, h * 0.05f), "Tap, or press Esc or P, to resume", hint);
  if (actionLabel.empty()) return;
  GuiStyle button = title;
  button.fontSize = std::max(1, static_cast<int>(std::lround(h * 0.035f)));
  button.background = Color(0.95f, 0.95f, 0.95f, 1.f);
  button.textColor = Color(0.1f, 0.1f, 0.14f, 1.f);
  Gui::Label(PauseActionRect(), actionLabel, button);
}

}  // namespace engine::gl
