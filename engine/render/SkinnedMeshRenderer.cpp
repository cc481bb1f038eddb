/*
 * Reads and writes blend-shape weights: the mesh decides which indices are valid, while the weight
 * list may be shorter than the mesh's count and grows only on a write.
 */
#include "engine/render/SkinnedMeshRenderer.h"

#include <string>

#include "engine/core/Log.h"

namespace engine {

namespace {
void LogBadIndex(int index) {
  Log::Error("SkinnedMeshRenderer has no blend shape at index " + std::to_string(index));
}
}  // namespace

int SkinnedMeshRenderer::blendShapeCount() const {
  const Mesh* mesh = sharedMesh.get();
  return mesh ? mesh->blendShapeCount() : 0;
}

float SkinnedMeshRenderer::GetBlendShapeWeight(int index) const {
  if (index < 0 || index >= blendShapeCount()) {
    LogBadIndex(index);
    return 0.f;
  }
  size_t i = static_cast<size_t>(index);
  return i < blendShapeWeights.size() ? blendShapeWeights[i] : 0.f;
}

void SkinnedMeshRenderer::SetBlendShapeWeight(int index, float weight) {
  if (index < 0 || index >= blendShapeCount()) {
    LogBadIndex(index);
    return;
  }
  size_t i = static_cast<size_t>(index);
  // Fills the gap with zeros: setting index 3 on an empty list makes four entries, the first three
  // 0.
  if (blendShapeWeights.size() <= i) blendShapeWeights.resize(i + 1, 0.f);
  blendShapeWeights[i] = weight;
}

}  // namespace engine
