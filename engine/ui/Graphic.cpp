/*
 * Finds the RectTransform beside a graphic and registers the field-less base type that concrete
 * graphics name as theirs.
 */
#include "engine/ui/Graphic.h"

#include "engine/data/TypeRegistry.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/RectTransform.h"

namespace engine {

RectTransform* Graphic::rectTransform() const { return GetComponent<RectTransform>(); }

void Graphic::Register(TypeRegistry& types) {
  types.Type<Graphic>("Graphic");
}

}  // namespace engine
