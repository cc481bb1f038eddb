/*
 * Turns a time into a phase and lets the clip's pose function work out the pose from it. Clips
 * live in one process-wide registry, filled with the built-in ones on first access, and are looked
 * up by name. Registration checks what sampling relies on: a positive length to divide by and a
 * pose function to call.
 */
#include "engine/animation/AnimationClip.h"

#include <cmath>
#include <memory>

#include "engine/core/Log.h"
#include "engine/math/Mathf.h"

namespace engine {

// With a length of 2, a looping clip at 5 s gives 0.5, and at -0.5 s fmod leaves -0.5, which is
// lifted to 1.5 and gives 0.75. Without looping, 5 s stays at 1 and -0.5 s at 0.
float AnimationClip::PhaseAt(double seconds) const {
  const double length = definition_.length;
  if (definition_.loop) {
    double wrapped = std::fmod(seconds, length);
    if (wrapped < 0.0) wrapped += length;
    return static_cast<float>(wrapped / length);
  }
  return Mathf::Clamp01(static_cast<float>(seconds / length));
}

void AnimationClip::Sample(double seconds, std::span<const PartPose> rest, std::span<PartPose> pose) const {
  definition_.pose(PhaseAt(seconds), rest, pose);
}

namespace {
struct Registry {
  // Held by pointer so that the addresses handed out stay valid when the vector grows.
  std::vector<std::unique_ptr<AnimationClip>> clips;
  bool builtinsRegistered = false;
};

// Never destroyed: clips are engine objects, and the liveness table they leave at destruction may
// already be gone at process exit.
Registry& TheRegistry() {
  static Registry* registry = new Registry;
  if (!registry->builtinsRegistered) {
    // Set before the call: a clip registered through AnimationClips::Register re-enters
    // TheRegistry, which would otherwise start the built-ins again without end.
    registry->builtinsRegistered = true;
    RegisterBuiltinClips();
  }
  return *registry;
}

AnimationClip* FindIn(Registry& registry, std::string_view name) {
  for (const auto& clip : registry.clips)
    if (clip->name() == name) return clip.get();
  return nullptr;
}
}  // namespace

namespace AnimationClips {

AnimationClip* Register(ClipDefinition definition) {
  Registry& registry = TheRegistry();
  // Written as a negated comparison so that a NaN length is refused too.
  if (definition.name.empty() || !(definition.length > 0.f) || !definition.pose) {
    Log::Error("Animation clip '" + definition.name + "' needs a name, a positive length and a pose function");
    return FindIn(registry, definition.name);
  }
  // The first clip under a name wins; the new definition is dropped and the caller gets the
  // existing clip.
  if (AnimationClip* existing = FindIn(registry, definition.name)) {
    Log::Error("An animation clip named '" + definition.name + "' is already registered");
    return existing;
  }
  registry.clips.push_back(std::make_unique<AnimationClip>(std::move(definition)));
  return registry.clips.back().get();
}

AnimationClip* Find(std::string_view name) { return FindIn(TheRegistry(), name); }

std::vector<AnimationClip*> All() {
  std::vector<AnimationClip*> out;
  for (const auto& clip : TheRegistry().clips) out.push_back(clip.get());
  return out;
}

}  // namespace AnimationClips
}  // namespace engine
