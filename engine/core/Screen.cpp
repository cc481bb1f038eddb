/*
 * Keeps the screen size and density in globals; a size with a side of zero or less is refused
 * whole, and a density not above zero is ignored silently.
 */
#include "engine/core/Screen.h"

#include "engine/core/Log.h"

namespace engine::Screen {

namespace {
int g_width = 1080;
int g_height = 1920;
float g_dpi = 440.f;
}  // namespace

int width() { return g_width; }
int height() { return g_height; }
float dpi() { return g_dpi; }

void SetSize(int width, int height) {
  if (width <= 0 || height <= 0) {
    Log::Error("Screen size must be positive");
    return;
  }
  g_width = width;
  g_height = height;
}

void SetDpi(float dpi) {
  if (dpi > 0.f) g_dpi = dpi;
}

}  // namespace engine::Screen
