#pragma once
// Letterbox: where the game's picture goes in a window or on a screen of any shape.
//
// The picture keeps a fixed aspect (width / height; portrait 9:16 by default) and is as large as
// fits inside the area left once the safe-area insets (a notch, a rounded corner, a home bar) are
// taken off; it is centred in that area, and what is left over on two sides is the letterbox's
// bars. An aspect of 0 or below fills the safe area whatever its shape. Sizes and insets are in
// pixels; the rectangle's origin is the bottom-left corner of the whole area, y up (as GL
// viewports and the engine's pointer positions are). Never smaller than 1 x 1.

namespace engine {

struct Insets {
  int top = 0, bottom = 0, left = 0, right = 0;
  bool operator==(const Insets&) const = default;
};

struct PixelRect {
  int x = 0, y = 0, width = 1, height = 1;
  bool operator==(const PixelRect&) const = default;
};

inline constexpr float kPortraitAspect = 9.f / 16.f;

PixelRect FitLetterbox(int width, int height, Insets insets, float aspect = kPortraitAspect);

}  // namespace engine
