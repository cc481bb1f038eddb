#include "engine/ui/Graphic.h"

#include "engine/data/TypeRegistry.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/RectTransform.h"

namespace engine {

RectTransform* Graphic::rectTransform() const {
  // A component stays on its object, so one found there is the answer until it is destroyed;
  // none found is asked again, as one may be added.
  if (RectTransform* kept = rectTransform_.get(); kept && &kept->sceneObject() == &sceneObject()) return kept;
  RectTransform* found = GetComponent<RectTransform>();
  rectTransform_ = found;
  return found;
}

void Graphic::Register(TypeRegistry& types) {
  types.Type<Graphic>("Graphic");
}

}  // namespace engine
