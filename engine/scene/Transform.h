#pragma once
// Transform: a scene object's pose (local position, rotation, scale) under its parent, and its
// place among its siblings.
//
// World values are derived from the parent chain on every read (hierarchies are shallow here).
// Euler angles are in degrees with the convention of Quaternion.h. Sibling order is the order of
// the parent's children (or of the scene's roots) and is the draw order of screen UI.
// Each change to the local pose gives this transform a new `poseVersion()`, drawn from one
// engine-wide clock: a later change anywhere has a larger version, so the largest version along a
// parent chain tells whether a world pose may have changed. The physics layer uses it to notice
// poses changed from outside.

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"

namespace engine {

class Transform final : public Component {
 public:
  Transform() = default;

  // ---- local pose ----
  Vector3 localPosition() const { return localPosition_; }
  void SetLocalPosition(Vector3 p) { localPosition_ = p; Touch(); }
  Quaternion localRotation() const { return localRotation_; }
  void SetLocalRotation(Quaternion q) { localRotation_ = q.normalized(); Touch(); }
  Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
  void SetLocalEulerAngles(Vector3 degrees) { SetLocalRotation(Quaternion::Euler(degrees)); }
  Vector3 localScale() const { return localScale_; }
  void SetLocalScale(Vector3 s) { localScale_ = s; Touch(); }

  // ---- world pose ----
  Vector3 position() const;
  void SetPosition(Vector3 world);
  Quaternion rotation() const;
  void SetRotation(Quaternion world);
  Vector3 eulerAngles() const { return rotation().eulerAngles(); }
  void SetEulerAngles(Vector3 degrees) { SetRotation(Quaternion::Euler(degrees)); }
  // The world scale as far as it can be expressed as a vector (ignores skew): each component is the
  // world length of that local axis (a turned child of an unevenly scaled parent takes the parent's
  // scale along the child's own axes), signed as the scales along the chain are.
  Vector3 lossyScale() const;
  void SetPositionAndRotation(Vector3 world, Quaternion rotation);

  // position(), rotation() and lossyScale() in one read (equal up to rounding), kept until a pose on
  // the parent chain changes (poseVersion): a renderer's pose each frame without walking the chain
  // once per value, and an unchanged chain without recomputing it.
  struct WorldPose {
    Vector3 position;
    Quaternion rotation;
    Vector3 scale;
  };
  WorldPose worldPose() const;
  // The local-to-world matrix as columns, kept as worldPose() is: each local axis in the world,
  // scaled (the skew an unevenly scaled parent gives a turned child included), and the position;
  // with the newest pose version along the chain, which changes whenever the frame may have.
  struct WorldFrame {
    Vector3 axes[3];
    Vector3 position;
    uint64_t chainVersion = 0;
  };
  WorldFrame worldFrame() const {
    const WorldCache& w = World();
    return {{w.axes[0], w.axes[1], w.axes[2]}, w.position, w.chainVersion};
  }

  Vector3 forward() const { return rotation() * Vector3::forward(); }
  Vector3 right() const { return rotation() * Vector3::right(); }
  Vector3 up() const { return rotation() * Vector3::up(); }

  Vector3 TransformPoint(Vector3 local) const;
  Vector3 InverseTransformPoint(Vector3 world) const;
  Vector3 TransformDirection(Vector3 local) const { return rotation() * local; }
  Vector3 InverseTransformDirection(Vector3 world) const { return rotation().inverse() * world; }

  void Translate(Vector3 delta) { SetPosition(position() + delta); }  // in world space
  void Rotate(Vector3 eulerDegrees) { SetLocalRotation(localRotation_ * Quaternion::Euler(eulerDegrees)); }
  void LookAt(Vector3 worldTarget, Vector3 worldUp = Vector3::up());

  // ---- hierarchy ----
  Transform* parent() const { return parent_; }
  // Re-parents (nullptr: to the scene root). With worldPositionStays the world pose is kept;
  // otherwise the local pose is kept. Parenting under a descendant or across scenes is refused
  // (logged) and changes nothing.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  Transform& root();
  size_t childCount() const { return children_.size(); }
  // Makes room for `count` children, so parenting that many allocates nothing (a carrier's stack).
  void ReserveChildren(size_t count) { children_.reserve(count); }
  Transform& GetChild(size_t index) const { return *children_.at(index); }
  const std::vector<Transform*>& children() const { return children_; }
  // A direct child by name, or a path of names separated by '/'.
  Transform* Find(std::string_view path) const;
  bool IsChildOf(const Transform& ancestor) const;

  int GetSiblingIndex() const;
  void SetSiblingIndex(int index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();

  uint64_t poseVersion() const { return poseVersion_; }
  // The newest pose version handed out to any transform: unchanged means no pose anywhere changed.
  static uint64_t poseClock() { return poseClock_; }

  bool CanBeDisabled() const override { return false; }

 private:
  friend class SceneObject;
  friend class Scene;
  std::vector<Transform*>& SiblingList();
  // This transform's rotation and scale applied to a local vector, up the whole chain.
  Vector3 WorldLinear(Vector3 local) const;
  // Per axis of a child turned by `localRotation`: the scale this transform's chain gives it.
  Vector3 StretchAlong(Quaternion localRotation) const;
  void Touch() { poseVersion_ = ++poseClock_; }
  // The world pose and the chain's 3 x 3 part (its columns: the local axes in the world, scaled),
  // valid while the newest pose version along the chain is `chainVersion`.
  struct WorldCache {
    bool valid = false;
    uint64_t chainVersion = 0;
    // The pose clock when the chain was last found unchanged: while no pose anywhere has changed
    // since, the cache is answered without walking the chain again (many renderers, one parent).
    uint64_t checkedAt = 0;
    Vector3 position;
    Quaternion rotation;
    Vector3 axes[3];
    Vector3 sign = Vector3::one();  // per axis, the sign the scales along the chain give it
  };
  const WorldCache& World() const;
  mutable WorldCache world_;
  static inline uint64_t poseClock_ = 0;  // main thread only

  Vector3 localPosition_;
  Quaternion localRotation_;
  Vector3 localScale_ = Vector3::one();
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  uint64_t poseVersion_ = 0;
};

}  // namespace engine

#include "engine/scene/ObjectTemplates.h"
