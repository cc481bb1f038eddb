/*
 * Blends the layers of an animator into the local transforms of named descendants. Bind maps a
 * clip's part names to entries in parts_, recording a part's rest pose when it is first found;
 * Apply then samples the weighted layers, sums them per part and writes the transforms. Clips that
 * name the same part share one entry, which is what lets a cross-fade mix them.
 */
#include "engine/animation/PoseRig.h"

#include <algorithm>

#include "engine/animation/AnimationSystem.h"
#include "engine/animation/Animator.h"
#include "engine/data/TypeRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Transform.h"

namespace engine {

void PoseRig::Register(TypeRegistry& types) {
  types.Type<PoseRig>("PoseRig").Field("animator", &PoseRig::animator);
}

namespace {
// The nearest descendant (breadth first) of `root` named `name`, not `root` itself.
Transform* FindDescendant(Transform& root, const std::string& name) {
  // Goes level by level, so a shallow match wins over a deeper one; within a level the first in
  // child order wins.
  std::vector<Transform*> level(root.children().begin(), root.children().end());
  while (!level.empty()) {
    for (Transform* t : level)
      if (t->sceneObject().name() == name) return t;
    std::vector<Transform*> next;
    for (Transform* t : level) next.insert(next.end(), t->children().begin(), t->children().end());
    level.swap(next);
  }
  return nullptr;
}
}  // namespace

void PoseRig::OnEnable() {
  AnimationSystem::Of(Engine::Current()).Add(*this);
  BindAll();
}

// When the rig is enabled again, clips already bound are kept, so their parts' rest poses are not
// read again from transforms that animation has moved.
void PoseRig::BindAll() {
  // Binding every clip of the controller now, before any pose is written, takes the rest poses
  // from the model as authored and keeps the first play of a state free of searches and
  // allocations in steady play.
  Animator* source = animator ? animator.get() : GetComponent<Animator>();
  if (!source) return;
  size_t widest = 0;
  for (const AnimationClip* clip : source->animationClips()) {
    if (!clip) continue;
    Bind(*clip);
    widest = std::max(widest, clip->parts().size());
  }
  // Sized for the clip with the most parts, so the assign calls in Apply fit without allocating.
  rest_.reserve(widest);
  pose_.reserve(widest);
}

void PoseRig::OnDisable() {
  if (AnimationSystem* system = AnimationSystem::Find()) system->Remove(*this);
}

// The next bind searches again and takes the parts' local poses at that moment as their rest.
void PoseRig::Rebind() {
  parts_.clear();
  bindings_.clear();
}

// Known parts are tried first, so a part keeps its first rest pose however many clips name it.
// Returns -1 if no descendant has the name.
int32_t PoseRig::PartIndex(const std::string& name) {
  for (size_t i = 0; i < parts_.size(); ++i)
    if (Transform* t = parts_[i].transform.get(); t && t->sceneObject().name() == name)
      return static_cast<int32_t>(i);
  Transform* found = FindDescendant(transform(), name);
  if (!found) return -1;
  Part part;
  part.transform = found;
  part.rest = {found->localPosition(), found->localRotation(), found->localScale()};
  parts_.push_back(part);
  return static_cast<int32_t>(parts_.size() - 1);
}

// Missing parts are stored as -1 and not searched for again until Rebind. The returned reference
// holds only until the next Bind, which may move the vector.
const PoseRig::Binding& PoseRig::Bind(const AnimationClip& clip) {
  for (const Binding& b : bindings_)
    if (b.clip == &clip) return b;
  Binding binding{&clip, {}};
  for (const std::string& name : clip.parts()) binding.parts.push_back(PartIndex(name));
  bindings_.push_back(std::move(binding));
  return bindings_.back();
}

void PoseRig::Apply() {
  Animator* source = animator ? animator.get() : GetComponent<Animator>();
  // Returning before any write leaves the transforms in the pose they last had.
  if (!source || !source->isActiveAndEnabled()) return;
  const auto layers = source->layers();
  if (layers.empty()) return;

  // The sums start from zero, rotation included: starting from the identity would pull the blend
  // towards it.
  for (Part& p : parts_) {
    p.position = Vector3::zero();
    p.scale = Vector3::zero();
    p.rotation = Quaternion(0.f, 0.f, 0.f, 0.f);
    p.weight = 0.f;
  }
  for (const Animator::Layer& layer : layers) {
    if (layer.weight <= 0.f) continue;
    const AnimationClip& clip = *layer.state->clip;
    const Binding& binding = Bind(clip);  // may add parts: read parts_ only after this
    const size_t n = binding.parts.size();
    // Parts the rig lacks keep the default pose, so the clip still gets full-length spans; their
    // results are skipped below.
    rest_.assign(n, PartPose{});
    for (size_t i = 0; i < n; ++i)
      if (binding.parts[i] >= 0) rest_[i] = parts_[binding.parts[i]].rest;
    pose_.assign(rest_.begin(), rest_.end());
    clip.Sample(layer.time, rest_, pose_);
    for (size_t i = 0; i < n; ++i) {
      if (binding.parts[i] < 0) continue;
      Part& p = parts_[binding.parts[i]];
      const PartPose& q = pose_[i];
      const float w = layer.weight;
      // Rotations join on the rest rotation's side of the sphere, so the blend takes the short arc.
      const float sign = Quaternion::Dot(q.rotation, p.rest.rotation) < 0.f ? -w : w;
      p.position += q.position * w;
      p.scale += q.scale * w;
      p.rotation = {p.rotation.x + q.rotation.x * sign, p.rotation.y + q.rotation.y * sign,
                    p.rotation.z + q.rotation.z * sign, p.rotation.w + q.rotation.w * sign};
      p.weight += w;
    }
  }
  for (Part& p : parts_) {
    Transform* t = p.transform.get();
    if (!t) continue;
    // What no layer poses stays at rest.
    const float restShare = p.weight < 1.f ? 1.f - p.weight : 0.f;
    const Vector3 position = p.position + p.rest.position * restShare;
    const Vector3 scale = p.scale + p.rest.scale * restShare;
    const Quaternion& r = p.rest.rotation;
    const Quaternion rotation(p.rotation.x + r.x * restShare, p.rotation.y + r.y * restShare,
                              p.rotation.z + r.z * restShare, p.rotation.w + r.w * restShare);
    t->SetLocalPosition(position);
    t->SetLocalRotation(rotation);  // normalises
    t->SetLocalScale(scale);
  }
}

}  // namespace engine
