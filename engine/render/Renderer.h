#pragma once
// Renderer: the base of components that draw something with materials.
//
// Shared materials and instances:
//   - `sharedMaterials` (saved) are the material assets the renderer was given; changing one of
//     them changes every renderer that shares it.
//   - materials() answers the renderer's own instances: on first read each shared entry is
//     replaced by a copy owned by this renderer (named "<name> (Instance)"), so changing what it
//     answers changes this renderer alone. Entries that already are its instances, and empty
//     entries, stay as they are.
//   - SetMaterials(list) and SetMaterial make what they are given the renderer's materials as
//     they stand: later reads answer them without copying. Assigning `sharedMaterials` directly
//     (as scene data does) gives shared assets that the next read copies.
//   Instances live as long as the renderer, even after they have been replaced.
// Main thread only.

#include <memory>
#include <vector>

#include "engine/render/DrawList.h"
#include "engine/render/Material.h"
#include "engine/scene/Component.h"

namespace engine {

class TypeRegistry;

class Renderer : public Component {
 public:
  std::vector<Ref<Material>> sharedMaterials;

  // The renderer's own instances, one per entry of `sharedMaterials`.
  std::vector<Ref<Material>> materials();
  void SetMaterials(const std::vector<Ref<Material>>& list);

  // The first entry: an instance, or the shared asset. Empty when there is none.
  Ref<Material> material();
  Ref<Material> sharedMaterial() const;
  void SetMaterial(Ref<Material> material);
  // Puts a shared asset first; the next read of material() copies it.
  void SetSharedMaterial(Ref<Material> material);

  // True when `material` is an instance this renderer made.
  bool OwnsInstance(const Material* material) const;

  // `sharedMaterials` is a registered field: scene data names material assets
  // ("sharedMaterials": ["materials/Belt"]), each loaded once by the asset store and shared by every
  // renderer and copy that names it; Instantiate copies the list as it is. Meshes are set up by
  // code. The family registers in Renderer.cpp.
  static void Register(TypeRegistry& types);

 private:
  friend class DrawList;
  // The draw list's record of this renderer's pose, remade when a pose along the parent chain
  // changed (the newest poseVersion on the chain differs from `poseVersion`).
  struct DrawCache {
    const Transform* transform = nullptr;  // null: nothing recorded yet
    uint64_t poseVersion = 0;
    Vector3 position;
    bool mirrored = false;
    DrawInstance instance{};
  };
  mutable DrawCache drawCache_;

  Ref<Material> InstanceOf(const Ref<Material>& entry);
  bool Adopted(const Material* material) const;

  std::vector<std::unique_ptr<Material>> instances_;
  std::vector<Ref<Material>> adopted_;  // given through SetMaterials / SetMaterial
};

}  // namespace engine
