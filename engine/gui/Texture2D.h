#pragma once
// Texture2D: a plain-colour texture the immediate-mode GUI can draw (the window uploads it on first
// use). The engine's built-in ones live for the whole process; a GuiDrawCommand points at them.

#include <string>

#include "engine/math/Color.h"

namespace engine {

struct Texture2D {
  std::string name;
  int width = 4;   ///< pixels
  int height = 4;  ///< pixels
  Color fill = Color::white();  ///< every pixel's colour

  // The plain black texture: opaque black, 4 x 4 pixels.
  static const Texture2D& blackTexture();
  static const Texture2D& whiteTexture();
};

}  // namespace engine
