/*
 * Builds each built-in texture on its first call and returns that same object afterwards, so
 * pointers to it stay valid.
 */
#include "engine/gui/Texture2D.h"

namespace engine {

const Texture2D& Texture2D::blackTexture() {
  static const Texture2D texture{"Black", 4, 4, Color::black()};
  return texture;
}

const Texture2D& Texture2D::whiteTexture() {
  static const Texture2D texture{"White", 4, 4, Color::white()};
  return texture;
}

}  // namespace engine
