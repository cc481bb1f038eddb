#pragma once
// Reading colours from HTML-style texts ("#FF8000", "#F80", "#FF800080", "orange"; the accepted
// forms and names are listed in engine/math/ColorUtility.h).

#include <string_view>

#include "engine/math/Color.h"
#include "engine/scene/Component.h"

namespace EngineExtensions {

class ColorExtensions {
 public:
  ColorExtensions() = delete;

  // True, with `color` set, when `hex` parses; false otherwise, leaving `color` as it was. The
  // component only anchors the call and is not used.
  static bool TryGetColor(const engine::Component& cp, std::string_view hex, engine::Color& color);
};

}  // namespace EngineExtensions
