/*
 * Builds the path by climbing parent transforms and prepending each name; a root yields its name
 * alone.
 */
#include "engine/scene/Fault.h"

#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"

namespace engine {

std::string HierarchyPath(const SceneObject& object) {
  std::string path = object.name();
  for (const Transform* t = object.transform().parent(); t; t = t->parent()) path = t->sceneObject().name() + "/" + path;
  return path;
}

}  // namespace engine
