#pragma once
// AnimationClip: a procedural pose of named parts over time, registered in code by name.
//
// Characters here are built from primitives, so a clip is a function, not keyframes: given the
// phase (0..1 of the clip's length) and the rest poses of the parts it names, it writes their local
// poses. Parts are child objects found by name under the animated object (PoseRig); each part
// turns about its own origin, so a limb's pivot is its joint.
//
// Contract:
//   - A clip has a name (unique among registered clips), a length in seconds (> 0), a loop flag and
//     an instance id like every engine object. Looping clips wrap time; others hold their last pose.
//   - Clips are registered once per process and live until it ends; the built-in clips (see
//     BuiltinClips.cpp) are registered on the first lookup.
// Main thread only.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Object.h"

namespace engine {

// The local pose of one part.
struct PartPose {
  Vector3 position;
  Quaternion rotation;
  Vector3 scale = Vector3::one();
};

// Writes the pose at `phase` in 0..1: `pose` comes filled with `rest` (both in the clip's part
// order, a part missing from the rig at its default pose) and keeps whatever the clip leaves alone.
using PoseFunction = void (*)(float phase, std::span<const PartPose> rest, std::span<PartPose> pose);

struct ClipDefinition {
  std::string name;
  float length = 1.f;  ///< seconds
  bool loop = true;
  std::vector<std::string> parts;  ///< names of the child parts it poses
  PoseFunction pose = nullptr;
};

class AnimationClip final : public Object {
 public:
  explicit AnimationClip(ClipDefinition definition) : definition_(std::move(definition)) {}

  const std::string& name() const { return definition_.name; }
  float length() const { return definition_.length; }
  bool loop() const { return definition_.loop; }
  const std::vector<std::string>& parts() const { return definition_.parts; }

  // The phase (0..1) at `seconds` into the clip: wrapped when it loops, held at the ends otherwise.
  float PhaseAt(double seconds) const;
  // The pose at `seconds` into the clip (see PoseFunction for `rest` and `pose`).
  void Sample(double seconds, std::span<const PartPose> rest, std::span<PartPose> pose) const;

 private:
  ClipDefinition definition_;
};

namespace AnimationClips {
// Registers a clip. A definition without a name, with a length that is not positive, or without a
// pose function, and a second clip of a name already registered, are refused with an error in the
// log: the answer is then the clip already registered under that name, or nullptr.
AnimationClip* Register(ClipDefinition definition);
// The registered clip of that name (exact, case-sensitive), or nullptr.
AnimationClip* Find(std::string_view name);
// Every registered clip, in registration order (the built-in ones first).
std::vector<AnimationClip*> All();
}  // namespace AnimationClips

// Registers the engine's own clips (called by the registry on first use).
void RegisterBuiltinClips();

}  // namespace engine
