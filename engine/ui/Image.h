#pragma once
// Image: a coloured screen element (rectangle, rounded rectangle or circle) of the screen canvas.
// Its colour's alpha is what screen fades animate. `raycastTarget` says whether it catches pointer
// events; an image with it off lets them through to what lies below.

#include "engine/math/Color.h"
#include "engine/scene/Component.h"

namespace engine {

class TypeRegistry;

enum class ImageShape { Rectangle, RoundedRectangle, Circle };

class Image : public Component {
 public:
  Color color = Color::white();
  bool raycastTarget = true;
  ImageShape shape = ImageShape::Rectangle;
  float cornerRadius = 16.f;  ///< for RoundedRectangle, in canvas units

  Color GetColor() const { return color; }
  void SetColor(Color c) { color = c; }
  float alpha() const { return color.a; }
  void SetAlpha(float a) { color.a = a; }

  static void Register(TypeRegistry& types);
};

}  // namespace engine
