/*
 * Describes the image's shapes, fields and alpha operation to the type registry, so scene data can
 * use them.
 */
#include "engine/ui/Image.h"

#include "engine/data/TypeRegistry.h"

namespace engine {

void Image::Register(TypeRegistry& types) {
  types.Enum<ImageShape>("ImageShape", {{"Rectangle", ImageShape::Rectangle},
                                        {"RoundedRectangle", ImageShape::RoundedRectangle},
                                        {"Circle", ImageShape::Circle}});
  // Text::Register makes the same call, so Graphic is registered again when both kinds are.
  Graphic::Register(types);
  types.Type<Image>("Image")
      .Base<Graphic>()
      .Field("color", &Image::color)
      .Field("raycastTarget", &Image::raycastTarget)
      .Field("shape", &Image::shape)
      .Field("cornerRadius", &Image::cornerRadius)
      .Operation("SetAlpha", &Image::SetAlpha);
}

}  // namespace engine
