/*
 * Computes world poses from local ones by recursing up the parent chain, and keeps the sibling
 * lists and the parent links in step. position(), rotation() and lossyScale() are worked out on
 * each read, while worldPose() goes through World(), a cache checked against pose versions. Pose
 * setters and SetParent therefore end their pose changes with Touch(), without which the cache
 * would go on answering the old pose. SetParent also passes the move on to the scene object, whose
 * active state depends on its ancestors.
 */
#include "engine/scene/Transform.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/Engine.h"

namespace engine {

namespace {
// A scale of 0 has no inverse; answering 0 keeps infinities and NaN out of poses computed under a
// flattened parent.
float SafeInverse(float v) { return v != 0.f ? 1.f / v : 0.f; }
Vector3 InverseScale(Vector3 s) { return {SafeInverse(s.x), SafeInverse(s.y), SafeInverse(s.z)}; }
}  // namespace

Vector3 Transform::TransformPoint(Vector3 local) const {
  Vector3 p = localPosition_ + localRotation_ * Vector3::Scale(localScale_, local);
  return parent_ ? parent_->TransformPoint(p) : p;
}

// Undoes TransformPoint in reverse order, the outermost parent first. Without parent or rotation,
// at local position (1, 0, 0) and scale 2, world (5, 0, 0) becomes (4, 0, 0) and then (2, 0, 0).
Vector3 Transform::InverseTransformPoint(Vector3 world) const {
  Vector3 p = parent_ ? parent_->InverseTransformPoint(world) : world;
  return Vector3::Scale(InverseScale(localScale_), localRotation_.inverse() * (p - localPosition_));
}

Vector3 Transform::position() const { return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_; }

void Transform::SetPosition(Vector3 world) {
  localPosition_ = parent_ ? parent_->InverseTransformPoint(world) : world;
  Touch();
}

Quaternion Transform::rotation() const { return parent_ ? parent_->rotation() * localRotation_ : localRotation_; }

void Transform::SetRotation(Quaternion world) {
  localRotation_ = (parent_ ? parent_->rotation().inverse() * world : world).normalized();
  Touch();
}

[[gnu::hot]] void Transform::SetPositionAndRotation(Vector3 world, Quaternion rot) {
  // Under parents that all sit at the origin unturned and unscaled (a pool's holder, a folder
  // object) the local pose is the world pose: the general path below gives the same values.
  const Transform* t = parent_;
  while (t && t->localPosition_ == Vector3::zero() && t->localRotation_ == Quaternion::identity() &&
         t->localScale_ == Vector3::one())
    t = t->parent_;
  if (!t) {
    localPosition_ = world;
    // A rotation of length 1 exactly comes out of normalized() as it went in.
    localRotation_ = rot.Dot(rot) == 1.f ? rot : rot.normalized();
    Touch();
    return;
  }
  SetPosition(world);
  SetRotation(rot);
}

// As TransformPoint but without the positions, so it suits directions and axis lengths.
Vector3 Transform::WorldLinear(Vector3 local) const {
  Vector3 v = localRotation_ * Vector3::Scale(localScale_, local);
  return parent_ ? parent_->WorldLinear(v) : v;
}

Vector3 Transform::StretchAlong(Quaternion localRotation) const {
  // How long each axis of a child turned by `localRotation` comes out in the world, signed as the
  // scales along the chain are.
  const Vector3 own = lossyScale();
  // A length carries no sign, so mirroring is put back from lossyScale(). With own scale (2, 1, 3)
  // and a child turned 90 degrees about y, the child's x axis lies along z and gets 3.
  auto axis = [&](Vector3 e, float sign) {
    return WorldLinear(localRotation * e).magnitude() * (sign < 0.f ? -1.f : 1.f);
  };
  return {axis(Vector3::right(), own.x), axis(Vector3::up(), own.y), axis(Vector3::forward(), own.z)};
}

const Transform::WorldCache& Transform::World() const {
  // No transform anywhere has changed since the last check, so the parents need no visit.
  if (world_.valid && world_.checkedAt == poseClock_) return world_;
  const WorldCache* parent = parent_ ? &parent_->World() : nullptr;
  // Versions come from one rising clock, so a change on the chain raises this maximum: own 5 under
  // a parent chain of 9 gives 9, and touching this transform at clock 12 gives 12.
  const uint64_t chain = parent ? std::max(poseVersion_, parent->chainVersion) : poseVersion_;
  // Noted before the comparison, so that an unchanged chain also takes the short way out next
  // time.
  world_.checkedAt = poseClock_;
  if (world_.valid && world_.chainVersion == chain) return world_;
  WorldCache& w = world_;
  w.valid = true;
  w.chainVersion = chain;
  const Vector3 local[3] = {localRotation_ * Vector3(localScale_.x, 0.f, 0.f),
                            localRotation_ * Vector3(0.f, localScale_.y, 0.f),
                            localRotation_ * Vector3(0.f, 0.f, localScale_.z)};
  const Vector3 own(localScale_.x < 0.f ? -1.f : 1.f, localScale_.y < 0.f ? -1.f : 1.f,
                    localScale_.z < 0.f ? -1.f : 1.f);
  if (!parent) {
    w.position = localPosition_;
    w.rotation = localRotation_;
    for (int i = 0; i < 3; ++i) w.axes[i] = local[i];
    w.sign = own;
    return w;
  }
  // The parent's axes already hold the rotation, scale and skew of its whole chain, so one step
  // replaces the recursion.
  auto apply = [parent](Vector3 v) { return parent->axes[0] * v.x + parent->axes[1] * v.y + parent->axes[2] * v.z; };
  w.position = parent->position + apply(localPosition_);
  w.rotation = parent->rotation * localRotation_;
  for (int i = 0; i < 3; ++i) w.axes[i] = apply(local[i]);
  w.sign = Vector3::Scale(parent->sign, own);
  return w;
}

Transform::WorldPose Transform::worldPose() const {
  const WorldCache& w = World();
  return {w.position, w.rotation,
          Vector3(w.axes[0].magnitude() * w.sign.x, w.axes[1].magnitude() * w.sign.y,
                  w.axes[2].magnitude() * w.sign.z)};
}

Vector3 Transform::lossyScale() const {
  // Each local axis's length in the world: under a parent scaled unevenly, a turned child's x axis
  // may lie along the parent's z and take its scale.
  return parent_ ? Vector3::Scale(parent_->StretchAlong(localRotation_), localScale_) : localScale_;
}

void Transform::LookAt(Vector3 worldTarget, Vector3 worldUp) {
  Vector3 dir = worldTarget - position();
  // A target within about 1e-6 units gives no usable direction, so the rotation stays as it is.
  if (dir.sqrMagnitude() < 1e-12f) return;
  SetRotation(Quaternion::LookRotation(dir, worldUp));
}

// The answer follows parent_: SetParent calls this once before and once after changing it, to
// leave the old list and join the new one.
std::vector<Transform*>& Transform::SiblingList() {
  return parent_ ? parent_->children_ : sceneObject().scene().roots_;
}

bool Transform::IsChildOf(const Transform& ancestor) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &ancestor) return true;
  return false;
}

[[gnu::hot]] void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  if (newParent == parent_) return;
  // IsChildOf counts the transform itself, so this also refuses parenting it under itself. A cycle
  // would make each walk up the chain endless.
  if (newParent && newParent->IsChildOf(*this)) {
    Log::Error("Cannot parent '" + name() + "' under itself or one of its children");
    return;
  }
  if (newParent && &newParent->sceneObject().scene() != &sceneObject().scene()) {
    Log::Error("Cannot parent '" + name() + "' under an object of another scene");
    return;
  }
  SceneObject& self = sceneObject();
  // The world pose is read while the old parent is still linked, as it is derived through parent_.
  Vector3 worldPos = position();
  Quaternion worldRot = rotation();
  Vector3 worldScale = lossyScale();

  std::vector<Transform*>& oldList = SiblingList();
  oldList.erase(std::remove(oldList.begin(), oldList.end(), this), oldList.end());
  parent_ = newParent;
  SiblingList().push_back(this);

  if (worldPositionStays) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(worldPos) : worldPos;
    localRotation_ = (parent_ ? parent_->rotation().inverse() * worldRot : worldRot).normalized();
    // Needs the new localRotation_ from the line above, since the parent's stretch depends on how
    // this transform is turned.
    localScale_ = parent_ ? Vector3::Scale(worldScale, InverseScale(parent_->StretchAlong(localRotation_))) : worldScale;
  }
  // Needed even when the local pose is kept, because the new parent may change the world pose.
  Touch();

  // Comes last, so that hooks run from here find the new parent and pose in place.
  self.HierarchyActivityChanged();
}

Transform& Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return *t;
}

// Takes the first matching child at each level. An empty path answers this transform itself, and
// "a/" finds the same child as "a".
Transform* Transform::Find(std::string_view path) const {
  const Transform* current = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* child : current->children_)
      if (child->name() == part) {
        next = child;
        break;
      }
    if (!next) return nullptr;
    current = next;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return const_cast<Transform*>(current);
}

int Transform::GetSiblingIndex() const {
  auto& list = const_cast<Transform*>(this)->SiblingList();
  return static_cast<int>(std::find(list.begin(), list.end(), this) - list.begin());
}

void Transform::SetSiblingIndex(int index) {
  auto& list = SiblingList();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  // The index counts places after the removal: moving A to 1 in A, B, C gives B, A, C.
  index = std::clamp(index, 0, static_cast<int>(list.size()));
  list.insert(list.begin() + index, this);
}

// The size is one past the last place once this entry is taken out, and SetSiblingIndex clamps it.
void Transform::SetAsLastSibling() { SetSiblingIndex(static_cast<int>(SiblingList().size())); }

}  // namespace engine
