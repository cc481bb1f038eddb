/*
 * Shows, hides and places scene objects with free functions that act on an object's transform or
 * active flag. Each component overload only forwards to the scene-object overload of the same
 * name, so a change in behaviour belongs in the latter. The forms with optional axes read the
 * current vector, merge the given axes into it and write the result back in the same space.
 * Nothing is stored between calls.
 */
#include "toolkit/core/TransformExtensions.h"

#include "engine/scene/Transform.h"

namespace EngineExtensions {

using engine::Component;
using engine::Quaternion;
using engine::SceneObject;
using engine::Vector3;

void Show(SceneObject& target) { target.SetActive(true); }
// The const applies to the component only; the scene object it belongs to is still modified, and
// so are any other components on that object affected.
void Show(const Component& target) { Show(target.sceneObject()); }
void Hide(SceneObject& target) { target.SetActive(false); }
void Hide(const Component& target) { Hide(target.sceneObject()); }

void SetLocalPosition(SceneObject& target, Vector3 value) { target.transform().SetLocalPosition(value); }
void SetLocalPosition(const Component& target, Vector3 value) { SetLocalPosition(target.sceneObject(), value); }
// From (1, 2, 3), passing only y = 5 writes (1, 5, 3). With every axis left out, the current
// position is still written back.
void SetLocalPosition(SceneObject& target, OptionalFloat x, OptionalFloat y, OptionalFloat z) {
  target.transform().SetLocalPosition(detail::Combine(target.transform().localPosition(), x, y, z));
}
void SetLocalPosition(const Component& target, OptionalFloat x, OptionalFloat y, OptionalFloat z) {
  SetLocalPosition(target.sceneObject(), x, y, z);
}

void SetPosition(SceneObject& target, Vector3 value) { target.transform().SetPosition(value); }
void SetPosition(const Component& target, Vector3 value) { SetPosition(target.sceneObject(), value); }
// The read and the write must both use world position; filling the missing axes from localPosition
// would move an object whose parent is offset.
void SetPosition(SceneObject& target, OptionalFloat x, OptionalFloat y, OptionalFloat z) {
  target.transform().SetPosition(detail::Combine(target.transform().position(), x, y, z));
}
void SetPosition(const Component& target, OptionalFloat x, OptionalFloat y, OptionalFloat z) {
  SetPosition(target.sceneObject(), x, y, z);
}

void SetLocalRotation(SceneObject& target, Quaternion value) { target.transform().SetLocalRotation(value); }
void SetLocalRotation(const Component& target, Quaternion value) { SetLocalRotation(target.sceneObject(), value); }
// Takes degrees and converts them to a quaternion here, so the transform receives a rotation and
// not the three angles.
void SetLocalRotation(SceneObject& target, Vector3 eulerDegrees) {
  target.transform().SetLocalRotation(Quaternion::Euler(eulerDegrees));
}
void SetLocalRotation(const Component& target, Vector3 eulerDegrees) {
  SetLocalRotation(target.sceneObject(), eulerDegrees);
}

void SetRotation(SceneObject& target, Quaternion value) { target.transform().SetRotation(value); }
void SetRotation(const Component& target, Quaternion value) { SetRotation(target.sceneObject(), value); }
// Differs from SetEulerAngles, which hands the angles to the transform without converting them
// here.
void SetRotation(SceneObject& target, Vector3 eulerDegrees) {
  target.transform().SetRotation(Quaternion::Euler(eulerDegrees));
}
void SetRotation(const Component& target, Vector3 eulerDegrees) { SetRotation(target.sceneObject(), eulerDegrees); }

void SetEulerAngles(SceneObject& target, Vector3 value) { target.transform().SetEulerAngles(value); }
void SetEulerAngles(const Component& target, Vector3 value) { SetEulerAngles(target.sceneObject(), value); }
// The axes left out take whatever eulerAngles() reports at this moment. To set two axes together,
// pass both in one call, so the second doesn't depend on angles read back after the first.
void SetEulerAngles(SceneObject& target, OptionalFloat x, OptionalFloat y, OptionalFloat z) {
  target.transform().SetEulerAngles(detail::Combine(target.transform().eulerAngles(), x, y, z));
}
void SetEulerAngles(const Component& target, OptionalFloat x, OptionalFloat y, OptionalFloat z) {
  SetEulerAngles(target.sceneObject(), x, y, z);
}

void SetLocalEulerAngles(SceneObject& target, Vector3 value) { target.transform().SetLocalEulerAngles(value); }
void SetLocalEulerAngles(const Component& target, Vector3 value) {
  SetLocalEulerAngles(target.sceneObject(), value);
}
// The same merge on the local angles, again reading and writing in one space.
void SetLocalEulerAngles(SceneObject& target, OptionalFloat x, OptionalFloat y, OptionalFloat z) {
  target.transform().SetLocalEulerAngles(detail::Combine(target.transform().localEulerAngles(), x, y, z));
}
void SetLocalEulerAngles(const Component& target, OptionalFloat x, OptionalFloat y, OptionalFloat z) {
  SetLocalEulerAngles(target.sceneObject(), x, y, z);
}

// Despite the shorter name this sets the local scale; the scale of a parent is not compensated
// for.
void SetScale(SceneObject& target, Vector3 value) { target.transform().SetLocalScale(value); }
void SetScale(const Component& target, Vector3 value) { SetScale(target.sceneObject(), value); }
// An explicit 0 counts as given: from (2, 2, 2), z = 0 writes (2, 2, 0), while leaving z out keeps
// 2.
void SetScale(SceneObject& target, OptionalFloat x, OptionalFloat y, OptionalFloat z) {
  target.transform().SetLocalScale(detail::Combine(target.transform().localScale(), x, y, z));
}
void SetScale(const Component& target, OptionalFloat x, OptionalFloat y, OptionalFloat z) {
  SetScale(target.sceneObject(), x, y, z);
}

}  // namespace EngineExtensions
