/*
 * Gives a renderer its own copies of shared materials on first read, and registers the renderer
 * family's fields. Both material readers pass entries through InstanceOf and write the result back
 * into `sharedMaterials`, so a second read finds the copy and makes no other. Membership in
 * `instances_` or `adopted_` is what exempts a material from copying.
 */
#include "engine/render/Renderer.h"

#include "engine/data/TypeRegistry.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"

namespace engine {

bool Renderer::OwnsInstance(const Material* material) const {
  if (!material) return false;
  for (const auto& instance : instances_)
    if (instance.get() == material) return true;
  return false;
}

bool Renderer::Adopted(const Material* material) const {
  for (const Ref<Material>& m : adopted_)
    if (m.get() == material) return true;
  return false;
}

// Two entries naming the same asset get separate copies: reading [A, A] copies A for the first
// entry, and the second still holds A, so it is copied again.
Ref<Material> Renderer::InstanceOf(const Ref<Material>& entry) {
  Material* shared = entry.get();
  if (!shared || OwnsInstance(shared) || Adopted(shared)) return entry;
  auto instance = std::make_unique<Material>(*shared);
  instance->SetName(shared->name() + " (Instance)");
  Ref<Material> ref(*instance);
  // Only the owning pointer moves; the material keeps its address, so `ref` still points at it.
  instances_.push_back(std::move(instance));
  return ref;
}

std::vector<Ref<Material>> Renderer::materials() {
  for (Ref<Material>& entry : sharedMaterials) entry = InstanceOf(entry);
  return sharedMaterials;
}

Ref<Material> Renderer::material() {
  if (sharedMaterials.empty()) return {};
  sharedMaterials[0] = InstanceOf(sharedMaterials[0]);
  return sharedMaterials[0];
}

Ref<Material> Renderer::sharedMaterial() const {
  return sharedMaterials.empty() ? Ref<Material>() : sharedMaterials[0];
}

void Renderer::SetMaterials(const std::vector<Ref<Material>>& list) {
  sharedMaterials = list;
  // Forgets what earlier calls adopted, so such a material is copied if it comes back as a shared
  // one. `instances_` stays, as `list` may hold this renderer's own copies.
  adopted_.clear();
  for (const Ref<Material>& m : list)
    if (m) adopted_.push_back(m);
}

void Renderer::SetMaterial(Ref<Material> material) {
  // Must run before the moves below, which give `material` away. Earlier adoptions are kept,
  // because other entries may still use them.
  if (material && !Adopted(material.get())) adopted_.push_back(material);
  if (sharedMaterials.empty())
    sharedMaterials.push_back(std::move(material));
  else
    sharedMaterials[0] = std::move(material);
}

// Leaves `adopted_` alone, which is what lets the next read copy a material that is new to this
// renderer.
void Renderer::SetSharedMaterial(Ref<Material> material) {
  if (sharedMaterials.empty())
    sharedMaterials.push_back(std::move(material));
  else
    sharedMaterials[0] = std::move(material);
}

// ---- registration ---------------------------------------------------------------------------------

void Renderer::Register(TypeRegistry& types) {
  types.Type<Material>("Material");
  types.Type<Renderer>("Renderer").Field("sharedMaterials", &Renderer::sharedMaterials);
}

void MeshRenderer::Register(TypeRegistry& types) {
  // Base first, so Renderer is registered before Base<Renderer>() names it.
  Renderer::Register(types);
  types.Enum<PrimitiveType>("PrimitiveType", {{"None", PrimitiveType::None},
                                              {"Cube", PrimitiveType::Cube},
                                              {"Sphere", PrimitiveType::Sphere},
                                              {"Capsule", PrimitiveType::Capsule},
                                              {"Cylinder", PrimitiveType::Cylinder},
                                              {"Plane", PrimitiveType::Plane},
                                              {"Quad", PrimitiveType::Quad}});
  types.Type<MeshRenderer>("MeshRenderer").Base<Renderer>().Field("primitive", &MeshRenderer::primitive);
}

void SkinnedMeshRenderer::Register(TypeRegistry& types) {
  Renderer::Register(types);
  types.Type<SkinnedMeshRenderer>("SkinnedMeshRenderer")
      .Base<Renderer>()
      .Field("blendShapeWeights", &SkinnedMeshRenderer::blendShapeWeights);
}

}  // namespace engine
