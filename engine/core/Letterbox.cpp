#include "engine/core/Letterbox.h"

#include <algorithm>
#include <cmath>

namespace engine {

PixelRect FitLetterbox(int width, int height, Insets insets, float aspect) {
  const int left = std::max(insets.left, 0), right = std::max(insets.right, 0);
  const int top = std::max(insets.top, 0), bottom = std::max(insets.bottom, 0);
  const int safeWidth = std::max(width - left - right, 1);
  const int safeHeight = std::max(height - top - bottom, 1);
  int w = safeWidth, h = safeHeight;
  if (aspect > 0.f && std::isfinite(aspect)) {
    // The wider of the two fits by height, the taller by width; the other side is rounded.
    if (static_cast<float>(safeWidth) > aspect * static_cast<float>(safeHeight))
      w = std::clamp(static_cast<int>(std::lround(aspect * static_cast<float>(safeHeight))), 1, safeWidth);
    else
      h = std::clamp(static_cast<int>(std::lround(static_cast<float>(safeWidth) / aspect)), 1, safeHeight);
  }
  return {left + (safeWidth - w) / 2, bottom + (safeHeight - h) / 2, w, h};
}

}  // namespace engine
