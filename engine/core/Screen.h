#pragma once
// The screen (or window) size in pixels and its density. Headless default: 1080 x 1920 portrait at
// 440 dots per inch; tests and the command line set other sizes, the window reports its own.

namespace engine::Screen {
int width();
int height();
float dpi();
void SetSize(int width, int height);
void SetDpi(float dpi);
}  // namespace engine::Screen
