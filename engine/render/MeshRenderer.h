#pragma once
// MeshRenderer: draws one mesh at its object's transform with its materials (one per sub-mesh;
// a single-part mesh uses the first).

#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

namespace engine {

class MeshRenderer : public Renderer {
 public:
  Ref<Mesh> mesh;  ///< shared, not owned

  static void Register(TypeRegistry& types);  // Renderer.cpp
};

}  // namespace engine
