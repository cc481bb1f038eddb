#pragma once
// Material colours, material swaps and blend-shape weights.
//
// SetColor, ChangeMaterial and GetBlendShapeIndex expect their object to exist. The blend-shape
// weight operations test the renderer first (nothing happens, getters answer 0, when it is missing
// or destroyed) and then the index: out of 0..count-1 the setters do nothing and the getters answer
// 0, without a log line. A renderer without a mesh counts as having no blend shapes.
// Main thread only.

#include <string>
#include <string_view>

#include "engine/math/Color.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/SkinnedMeshRenderer.h"

namespace EngineExtensions {

class RendererExtensions {
 public:
  RendererExtensions() = delete;

  static const int ColorProperty;      ///< shader property id of "_Color"
  static const int BaseColorProperty;  ///< shader property id of "_BaseColor"

  // Sets "_BaseColor" when the material has it, otherwise "_Color" (which the material may lack,
  // and then nothing changes).
  static void SetColor(engine::Material& material, engine::Color color);
  // Sets that colour property if the material has it; otherwise nothing.
  static void SetColor(engine::Material& material, std::string_view shaderProp, engine::Color color);
  static void SetColor(engine::Material& material, int shaderProp, engine::Color color);

  // Puts `material` at materialIndex of the renderer's own material instances and writes the list
  // back. An index outside the list logs the error "Renderer doesn't have a material at <index>"
  // and writes the list back unchanged.
  static void ChangeMaterial(engine::Renderer& renderer, const engine::Ref<engine::Material>& material,
                             int materialIndex = 0);

  // blendShapeIndex becomes the index of the first blend shape of the shared mesh with that exact
  // name, or -1.
  static void GetBlendShapeIndex(const engine::SkinnedMeshRenderer& skinnedMeshRenderer,
                                 std::string_view blendShapeName, int& blendShapeIndex);

  // By index the weight is limited to 0..100; by name it is passed on as it is.
  static void SetBlendShapeWeight(const engine::Ref<engine::SkinnedMeshRenderer>& skinnedMeshRenderer,
                                  int blendShapeIndex, float blendShapeWeight);
  static void SetBlendShapeWeight(const engine::Ref<engine::SkinnedMeshRenderer>& skinnedMeshRenderer,
                                  std::string_view blendShapeName, float blendShapeWeight);
  static float GetBlendShapeWeight(const engine::Ref<engine::SkinnedMeshRenderer>& skinnedMeshRenderer,
                                   int blendShapeIndex);
  static float GetBlendShapeWeight(const engine::Ref<engine::SkinnedMeshRenderer>& skinnedMeshRenderer,
                                   std::string_view blendShapeName);
};

}  // namespace EngineExtensions
