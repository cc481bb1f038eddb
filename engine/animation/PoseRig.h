#pragma once
// PoseRig: puts an Animator's blended pose on the named child parts of its object.
//
// Each frame, after the animators have advanced, the rig samples the clip of every playing state,
// blends them by weight (positions and scales linearly, rotations by normalised sum on the shorter
// arc) and writes the local pose of every part it has bound. A part is the nearest descendant with
// the clip's part name, found when the rig is enabled (for every clip of its animator's
// controller) or else the first time a clip needs it; its local pose at that moment is its rest
// pose. Parts that no playing state poses go back to rest; parts a clip names but the model
// lacks are skipped. While the animator is disabled, inactive or missing, the rig writes nothing,
// so the pose holds.
// Main thread only.

#include <cstdint>
#include <vector>

#include "engine/animation/AnimationClip.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace engine {

class Animator;
class Transform;
class TypeRegistry;

class PoseRig : public Component {
 public:
  Ref<Animator> animator;  ///< empty: the Animator on this object (serialised)

  static void Register(TypeRegistry& types);

  // Writes the blended pose now (the animation pass calls it each frame).
  void Apply();
  // Forgets the parts and their rest poses; they are found again when next needed.
  void Rebind();
  size_t boundPartCount() const { return parts_.size(); }

  void OnEnable() override;
  void OnDisable() override;

 private:
  struct Part {
    Ref<Transform> transform;
    PartPose rest;
    // The blend being built.
    Vector3 position, scale;
    Quaternion rotation;
    float weight = 0.f;
  };
  struct Binding {
    const AnimationClip* clip;
    std::vector<int32_t> parts;  ///< per clip part: index into parts_, or -1 when the model lacks it
  };

  const Binding& Bind(const AnimationClip& clip);
  void BindAll();  // every clip of the animator's controller
  int32_t PartIndex(const std::string& name);

  std::vector<Part> parts_;
  std::vector<Binding> bindings_;
  std::vector<PartPose> rest_, pose_;  // scratch, in a clip's part order
};

}  // namespace engine
