#pragma once
// Image: a coloured screen element (rectangle, rounded rectangle or circle) of the screen canvas.
// Its colour's alpha is what screen fades animate. `raycastTarget` says whether it catches pointer
// events; an image with it off, or disabled, lets them through to what lies below. Hits are tested
// against its rectangle whatever its shape.

#include "engine/math/Color.h"
#include "engine/ui/Graphic.h"

namespace engine {

class TypeRegistry;

enum class ImageShape { Rectangle, RoundedRectangle, Circle };

class Image : public Graphic {
 public:
  Color color = Color::white();
  bool raycastTarget = true;
  ImageShape shape = ImageShape::Rectangle;
  float cornerRadius = 16.f;  ///< for RoundedRectangle, in canvas units

  Color GetColor() const override { return color; }
  void SetColor(Color c) override { color = c; }
  bool IsRaycastTarget() const override { return raycastTarget; }
  float alpha() const { return color.a; }
  void SetAlpha(float a) { color.a = a; }

  static void Register(TypeRegistry& types);
};

}  // namespace engine
