#pragma once
// The panel both windows (the desktop's engine/sdl/WindowSystem.h and the browser page's
// engine/web/WebSystem.h) draw over the game while it is paused: the whole screen shaded, "Paused"
// and how to go on, and the pause's one extra action (a game's restart) as a button when it has
// one. Drawn with the immediate-mode GUI, so it is called from a GUI pass.

#include <functional>
#include <string>
#include <string_view>

#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"

namespace engine::gl {

// `actionLabel` empty: no action button.
void DrawPausePanel(std::string_view actionLabel = {});
// Where the action's button is: immediate-mode GUI coordinates (screen pixels, y down).
Rect PauseActionRect();

// The pause's one extra action and the tap on its button, as both windows handle it: a press and
// a release on the panel resume the game; when both were on the button, the action runs once the
// game is resumed (the window calls Run after its own resume).
class PauseAction {
 public:
  // An empty label (or action) takes it away.
  void Set(std::string label, std::function<void()> action);
  // Empty while there is no action: the panel then draws no button.
  const std::string& label() const { return label_; }
  // A press at `onGui` (GUI coordinates) on the paused picture.
  void Press(Vector2 onGui) { pressed_ = action_ && PauseActionRect().Contains(onGui); }
  // The release of that press at `onGui`: whether the tap was the action's.
  bool Release(Vector2 onGui) {
    const bool hit = pressed_ && action_ && PauseActionRect().Contains(onGui);
    pressed_ = false;
    return hit;
  }
  void Forget() { pressed_ = false; }  ///< a pause begun or ended: no press is pending
  void Run() const {
    if (action_) action_();
  }

 private:
  std::string label_;
  std::function<void()> action_;
  bool pressed_ = false;  ///< the pending press began on the button
};

}  // namespace engine::gl
