#pragma once
// The panel both windows (the desktop's engine/sdl/WindowSystem.h and the browser page's
// engine/web/WebSystem.h) draw over the game while it is paused: the whole screen shaded, "Paused"
// and how to go on. Drawn with the immediate-mode GUI, so it is called from a GUI pass.

namespace engine::gl {

void DrawPausePanel();

}  // namespace engine::gl
