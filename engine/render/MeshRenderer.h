#pragma once
// MeshRenderer: draws one mesh at its object's transform with its materials (one per sub-mesh;
// a single-part mesh uses the first). The shape is `primitive` when it names one, else `mesh`.

#include "engine/render/Mesh.h"
#include "engine/render/PrimitiveType.h"
#include "engine/render/Renderer.h"

namespace engine {

class MeshRenderer : public Renderer {
 public:
  MeshRenderer() { SetLiveKind(LiveKind::MeshRenderer); }

  Ref<Mesh> mesh;                                 ///< shared, not owned
  PrimitiveType primitive = PrimitiveType::None;  ///< a built-in shape; None: draw `mesh`

  static void Register(TypeRegistry& types);  // Renderer.cpp
};

}  // namespace engine
