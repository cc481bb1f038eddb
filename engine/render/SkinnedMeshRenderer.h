#pragma once
// SkinnedMeshRenderer: draws a shared mesh deformed by its blend shapes. The mesh names the blend
// shapes; this renderer holds their weights (0 = not applied, 100 = fully applied; the engine
// itself does not limit them).
//
// Indices out of the mesh's range (or any index without a mesh) are refused: the setter logs an
// error and changes nothing, the getter logs an error and answers 0.

#include <vector>

#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"

namespace engine {

class SkinnedMeshRenderer : public Renderer {
 public:
  SkinnedMeshRenderer() { SetLiveKind(LiveKind::SkinnedMeshRenderer); }

  Ref<Mesh> sharedMesh;                  ///< shared, not owned
  std::vector<float> blendShapeWeights;  ///< by blend-shape index; missing entries read as 0

  int blendShapeCount() const;
  float GetBlendShapeWeight(int index) const;
  void SetBlendShapeWeight(int index, float weight);

  static void Register(TypeRegistry& types);  // Renderer.cpp
};

}  // namespace engine
