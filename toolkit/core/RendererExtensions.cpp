/*
 * Changes material colours, replaces single materials on a renderer, and reads or writes
 * blend-shape weights. Colour calls check for a shader property before writing, and the name form
 * resolves to an id first. Weight calls by name look up an index through the shared mesh, then
 * pass the same bounds test as calls by index. No renderer or material is kept between calls; the
 * only shared state is the two property ids.
 */
#include "toolkit/core/RendererExtensions.h"

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/Shader.h"

namespace EngineExtensions {

using engine::Color;
using engine::Material;
using engine::Ref;
using engine::SkinnedMeshRenderer;

// These ids are filled in during static initialisation, so static initialisers in other source
// files must not rely on them being set yet.
const int RendererExtensions::ColorProperty = engine::Shader::PropertyToID("_Color");
const int RendererExtensions::BaseColorProperty = engine::Shader::PropertyToID("_BaseColor");

// Only one property is written: a material that has both gets the new "_BaseColor" and keeps its
// old "_Color".
void RendererExtensions::SetColor(Material& material, Color color) {
  if (material.HasProperty(BaseColorProperty))
    material.SetColor(BaseColorProperty, color);
  else
    material.SetColor(ColorProperty, color);
}

// The name is resolved again on each call; a caller that sets the same property often can keep the
// id and use the int overload.
void RendererExtensions::SetColor(Material& material, std::string_view shaderProp, Color color) {
  SetColor(material, engine::Shader::PropertyToID(shaderProp), color);
}

void RendererExtensions::SetColor(Material& material, int shaderProp, Color color) {
  if (material.HasProperty(shaderProp)) material.SetColor(shaderProp, color);
}

void RendererExtensions::ChangeMaterial(engine::Renderer& renderer, const Ref<Material>& material,
                                        int materialIndex) {
  // This is a local copy, so replacing an entry has no effect on the renderer until SetMaterials
  // receives the list.
  std::vector<Ref<Material>> list = renderer.materials();
  // The negative test must come before the cast to size_t, which would turn -1 into a huge index.
  // With two materials, 0 and 1 are accepted.
  if (materialIndex >= 0 && materialIndex < static_cast<int>(list.size()))
    list[static_cast<size_t>(materialIndex)] = material;
  else
    engine::Log::Error("Renderer doesn't have a material at " + std::to_string(materialIndex));
  renderer.SetMaterials(list);
}

// The output is written on every path, so whatever the caller had in it is lost even when the name
// isn't found.
void RendererExtensions::GetBlendShapeIndex(const SkinnedMeshRenderer& skinnedMeshRenderer,
                                            std::string_view blendShapeName, int& blendShapeIndex) {
  const engine::Mesh* mesh = skinnedMeshRenderer.sharedMesh.get();
  blendShapeIndex = mesh ? mesh->GetBlendShapeIndex(blendShapeName) : -1;
}

namespace {
// Also rejects the -1 that GetBlendShapeIndex gives for an unknown name, so the name overloads
// need no separate test for it.
bool InRange(const SkinnedMeshRenderer& r, int index) {
  return index >= 0 && index < r.blendShapeCount();
}
}  // namespace

void RendererExtensions::SetBlendShapeWeight(const Ref<SkinnedMeshRenderer>& skinnedMeshRenderer,
                                             int blendShapeIndex, float blendShapeWeight) {
  SkinnedMeshRenderer* r = skinnedMeshRenderer.get();
  if (!r || !InRange(*r, blendShapeIndex)) return;
  // A NaN weight is neither below 0 nor above 100, so it passes unchanged.
  if (blendShapeWeight < 0.f) blendShapeWeight = 0.f;
  // For example, 150 is stored as 100 and -5 as 0.
  if (blendShapeWeight > 100.f) blendShapeWeight = 100.f;
  r->SetBlendShapeWeight(blendShapeIndex, blendShapeWeight);
}

void RendererExtensions::SetBlendShapeWeight(const Ref<SkinnedMeshRenderer>& skinnedMeshRenderer,
                                             std::string_view blendShapeName, float blendShapeWeight) {
  SkinnedMeshRenderer* r = skinnedMeshRenderer.get();
  if (!r) return;
  int index = -1;
  GetBlendShapeIndex(*r, blendShapeName, index);
  if (!InRange(*r, index)) return;
  // Calls the renderer directly, because going through the index overload would cut a weight of
  // 250 down to 100.
  r->SetBlendShapeWeight(index, blendShapeWeight);
}

float RendererExtensions::GetBlendShapeWeight(const Ref<SkinnedMeshRenderer>& skinnedMeshRenderer,
                                              int blendShapeIndex) {
  const SkinnedMeshRenderer* r = skinnedMeshRenderer.get();
  // A result of 0 is therefore ambiguous: the shape may really have weight 0, or the renderer or
  // index may be unusable.
  if (!r || !InRange(*r, blendShapeIndex)) return 0.f;
  return r->GetBlendShapeWeight(blendShapeIndex);
}

float RendererExtensions::GetBlendShapeWeight(const Ref<SkinnedMeshRenderer>& skinnedMeshRenderer,
                                              std::string_view blendShapeName) {
  const SkinnedMeshRenderer* r = skinnedMeshRenderer.get();
  if (!r) return 0.f;
  int index = -1;
  GetBlendShapeIndex(*r, blendShapeName, index);
  if (!InRange(*r, index)) return 0.f;
  return r->GetBlendShapeWeight(index);
}

}  // namespace EngineExtensions
