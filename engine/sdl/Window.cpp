#include "engine/sdl/Window.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Screen.h"

namespace engine {

namespace {

constexpr float kDefaultDpi = 96.f;  // what desktop systems assume of a display of unknown density

// The window's size in points: as asked, or smaller with the same proportions where the display's
// usable area (less a margin for the window's frame) cannot hold it.
void FitToDisplay(int& width, int& height) {
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) return;
  const float room = 0.92f;
  const float scale = std::min({1.f, room * static_cast<float>(usable.w) / static_cast<float>(width),
                                room * static_cast<float>(usable.h) / static_cast<float>(height)});
  width = std::max(1, static_cast<int>(std::lround(static_cast<float>(width) * scale)));
  height = std::max(1, static_cast<int>(std::lround(static_cast<float>(height) * scale)));
}

void SetContextAttributes(int multisamples) {
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_FLAGS, SDL_GL_CONTEXT_FORWARD_COMPATIBLE_FLAG);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, multisamples > 0 ? 1 : 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, multisamples > 0 ? multisamples : 0);
}

}  // namespace

std::unique_ptr<Window> Window::Open(const WindowOptions& options, std::string& error) {
#if defined(__linux__) && !defined(__ANDROID__)
  // Without a display server to talk to, SDL's probing only prints noise; a console video driver
  // can still be had by naming it in SDL_VIDEODRIVER.
  if (!SDL_getenv("DISPLAY") && !SDL_getenv("WAYLAND_DISPLAY") && !SDL_getenv("SDL_VIDEODRIVER")) {
    error = "no display: neither DISPLAY nor WAYLAND_DISPLAY is set";
    return nullptr;
  }
#endif
  // Touches and the mouse stay apart: the window maps each itself.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error = SDL_GetError();
    return nullptr;
  }
  std::unique_ptr<Window> w(new Window());
  w->videoStarted_ = true;
  // Without a display SDL falls back to drawing nowhere; that is no window for a player. Asked for
  // by name (SDL_VIDEODRIVER=offscreen), it renders for screenshots without a display server.
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  auto fellBack = [asked](std::string& driver) {
    driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    return (driver == "offscreen" || driver == "dummy") && !(asked && driver == asked);
  };
  std::string driver;
#if defined(__linux__) && !defined(__ANDROID__)
  // A display server is named, yet SDL fell back: connecting to a busy server fails now and then.
  // Ask for its driver by name a few more times before giving up on a window.
  const char* named = SDL_getenv("WAYLAND_DISPLAY") ? "wayland" : "x11";
  for (int attempt = 0; attempt < 3 && !asked && fellBack(driver); ++attempt) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_Delay(20 << attempt);
    SDL_SetHint(SDL_HINT_VIDEODRIVER, named);
    const bool started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    if (!started) SDL_InitSubSystem(SDL_INIT_VIDEO);  // keep the count Window's destructor ends
  }
#endif
  if (fellBack(driver)) {
    error = "no display: SDL has only its '" + driver + "' video driver";
    return nullptr;
  }

  int width = std::max(1, options.width), height = std::max(1, options.height);
  FitToDisplay(width, height);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
  flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;

  for (int samples : {options.multisamples, 0}) {
    SetContextAttributes(samples);
    w->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                  width, height, flags);
    if (w->window_) {
      w->context_ = SDL_GL_CreateContext(w->window_);
      if (w->context_) break;
      SDL_DestroyWindow(w->window_);
      w->window_ = nullptr;
    }
    error = SDL_GetError();
    if (samples == 0) break;
  }
  if (!w->context_) {
    error = "no OpenGL 3.3 core context: " + error;
    return nullptr;
  }
  SDL_GL_MakeCurrent(w->window_, w->context_);
  w->SetVsync(options.vsync);
  w->RefreshSize();
  error.clear();
  return w;
}

Window::~Window() {
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void Window::RefreshSize() {
  SDL_GetWindowSize(window_, &width_, &height_);
  SDL_GL_GetDrawableSize(window_, &drawableWidth_, &drawableHeight_);
  if (drawableWidth_ <= 0 || drawableHeight_ <= 0) {  // minimised: keep the last size
    drawableWidth_ = std::max(drawableWidth_, 1);
    drawableHeight_ = std::max(drawableHeight_, 1);
    return;
  }
  Screen::SetSize(drawableWidth_, drawableHeight_);
  Screen::SetDpi(dpi());
}

void Window::SwapBuffers() {
  SDL_GL_SwapWindow(window_);
}

bool Window::SetVsync(bool on) {
  vsync_ = on && SDL_GL_SetSwapInterval(1) == 0;
  if (!vsync_) SDL_GL_SetSwapInterval(0);
  return vsync_;
}

int Window::refreshRate() const {
  SDL_DisplayMode mode;
  const int display = SDL_GetWindowDisplayIndex(window_);
  if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return 0;
  return mode.refresh_rate;
}

float Window::dpi() const {
  // SDL reports the density of the display's points; the drawable may have several pixels per point.
  const float pixelsPerPoint =
      width_ > 0 ? static_cast<float>(drawableWidth_) / static_cast<float>(width_) : 1.f;
  float horizontal = 0.f;
  const int display = SDL_GetWindowDisplayIndex(window_);
  if (display < 0 || SDL_GetDisplayDPI(display, nullptr, &horizontal, nullptr) != 0 || !(horizontal > 0.f))
    horizontal = kDefaultDpi;
  return horizontal * pixelsPerPoint;
}

void* Window::GetProcAddress(const char* name) {
  return SDL_GL_GetProcAddress(name);
}

}  // namespace engine
