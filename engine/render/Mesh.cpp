/*
 * Keeps a mesh's blend shape names in one list, whose positions are the indices callers use.
 */
#include "engine/render/Mesh.h"

namespace engine {

int Mesh::AddBlendShape(std::string name) {
  blendShapes_.push_back(std::move(name));
  return blendShapeCount() - 1;
}

std::string Mesh::GetBlendShapeName(int index) const {
  // Out-of-range indices, including the lookup's -1, answer an empty name.
  if (index < 0 || index >= blendShapeCount()) return {};
  return blendShapes_[static_cast<size_t>(index)];
}

int Mesh::GetBlendShapeIndex(std::string_view name) const {
  for (size_t i = 0; i < blendShapes_.size(); ++i)
    if (blendShapes_[i] == name) return static_cast<int>(i);
  return -1;
}

}  // namespace engine
