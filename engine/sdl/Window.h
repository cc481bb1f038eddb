#pragma once
// Window: the game's SDL2 window with an OpenGL 3.3 core context, current on the thread that
// opened it.
//
// Portrait by default (540 x 960 screen points), shrunk to fit the display's usable area with its
// proportions kept; resizable; high-DPI aware, so on a dense display the drawable (pixels) is
// larger than the window (points). Open and RefreshSize set Screen::SetSize to the drawable size
// and Screen::SetDpi to the display's density in pixels (the window system then narrows the
// screen to its letterboxed picture).
// Multisampling is asked for and dropped when the display cannot give it. Main thread only.

#include <memory>
#include <string>

#include "engine/core/Letterbox.h"

struct SDL_Window;

namespace engine {

struct WindowOptions {
  std::string title = "Beltway";
  int width = 540;   ///< screen points
  int height = 960;  ///< screen points
  bool resizable = true;
  bool vsync = true;     ///< synchronise with the display when it can
  bool hidden = false;   ///< no window on screen (rendering still works; for tests)
  int multisamples = 4;  ///< 0: none
  // The game's picture: this aspect (width / height; 0 fills the window), letterboxed inside the
  // window less these safe-area insets (screen points, as a phone's notch and home bar are given).
  // The window system applies them (WindowSystem.h); the window itself is the whole drawable.
  float aspect = kPortraitAspect;
  Insets safeArea;
};

class Window {
 public:
  // Opens the window. Answers nullptr, with the reason in `error`, when there is no display or no
  // OpenGL 3.3 core context to be had. On Linux, no DISPLAY or WAYLAND_DISPLAY is no display, and
  // SDL's display-less video drivers ("offscreen", "dummy") count as none either, unless
  // SDL_VIDEODRIVER names one.
  static std::unique_ptr<Window> Open(const WindowOptions& options, std::string& error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Re-reads the window and drawable sizes (after a resize) and updates the engine's screen.
  void RefreshSize();
  void SwapBuffers();
  // Turns display synchronisation on or off; answers whether it is on now.
  bool SetVsync(bool on);

  int width() const { return width_; }                    ///< points
  int height() const { return height_; }                  ///< points
  int drawableWidth() const { return drawableWidth_; }    ///< pixels
  int drawableHeight() const { return drawableHeight_; }  ///< pixels
  bool vsync() const { return vsync_; }
  int refreshRate() const;  ///< the display's, in hertz; 0 when unknown
  float dpi() const;        ///< pixels per inch of the drawable
  SDL_Window* handle() const { return window_; }

  // The GL function lookup of the window's context.
  static void* GetProcAddress(const char* name);

 private:
  Window() = default;

  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool videoStarted_ = false;
  bool vsync_ = false;
  int width_ = 0, height_ = 0, drawableWidth_ = 0, drawableHeight_ = 0;
};

}  // namespace engine
