#pragma once
// The panel both windows (the desktop's engine/sdl/WindowSystem.h and the browser page's
// engine/web/WebSystem.h) draw over the game while it is paused: the whole screen shaded, "Paused"
// and how to go on, and the pause's one extra action (a game's restart) as a button when it has
// one. Drawn with the immediate-mode GUI, so it is called from a GUI pass.

#include <string_view>

#include "engine/math/Rect.h"

namespace engine::gl {

// `actionLabel` empty: no action button.
void DrawPausePanel(std::string_view actionLabel = {});
// Where the action's button is: immediate-mode GUI coordinates (screen pixels, y down).
Rect PauseActionRect();

}  // namespace engine::gl
