#pragma once
// Show, hide and place scene objects through one of their components or the object itself.
//
// Every operation takes its target as a component (it acts on the component's scene object) or as
// a scene object. The forms with three optional floats keep the current value of each axis left
// out and write the combined vector back in one assignment. Show/Hide and the setters expect a
// live target; SafeShow/SafeHide take a Ref that may be empty or destroyed and then do nothing. Euler angles are in degrees (see engine/math/Quaternion.h for the convention).

#include <optional>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"

namespace EngineExtensions {

using OptionalFloat = std::optional<float>;

namespace detail {
inline engine::SceneObject& ObjectOf(engine::SceneObject& o) { return o; }
inline engine::SceneObject& ObjectOf(const engine::Component& c) { return c.sceneObject(); }
inline engine::Vector3 Combine(engine::Vector3 current, OptionalFloat x, OptionalFloat y, OptionalFloat z) {
  return {x.value_or(current.x), y.value_or(current.y), z.value_or(current.z)};
}
}  // namespace detail

void Show(engine::SceneObject& target);
void Show(const engine::Component& target);
void Hide(engine::SceneObject& target);
void Hide(const engine::Component& target);

template <class T>
void SafeShow(const engine::Ref<T>& target) {
  if (T* t = target.get()) detail::ObjectOf(*t).SetActive(true);
}
template <class T>
void SafeHide(const engine::Ref<T>& target) {
  if (T* t = target.get()) detail::ObjectOf(*t).SetActive(false);
}
// No raw-pointer forms: a pointer cannot tell that its object is gone (reading it to find out
// reads freed memory). Hold the target in a Ref.
template <class T>
void SafeShow(T* target) = delete;
template <class T>
void SafeHide(T* target) = delete;

void SetLocalPosition(engine::SceneObject& target, engine::Vector3 value);
void SetLocalPosition(const engine::Component& target, engine::Vector3 value);
void SetLocalPosition(engine::SceneObject& target, OptionalFloat x = {}, OptionalFloat y = {}, OptionalFloat z = {});
void SetLocalPosition(const engine::Component& target, OptionalFloat x = {}, OptionalFloat y = {},
                      OptionalFloat z = {});

void SetPosition(engine::SceneObject& target, engine::Vector3 value);
void SetPosition(const engine::Component& target, engine::Vector3 value);
void SetPosition(engine::SceneObject& target, OptionalFloat x = {}, OptionalFloat y = {}, OptionalFloat z = {});
void SetPosition(const engine::Component& target, OptionalFloat x = {}, OptionalFloat y = {}, OptionalFloat z = {});

void SetLocalRotation(engine::SceneObject& target, engine::Quaternion value);
void SetLocalRotation(const engine::Component& target, engine::Quaternion value);
void SetLocalRotation(engine::SceneObject& target, engine::Vector3 eulerDegrees);
void SetLocalRotation(const engine::Component& target, engine::Vector3 eulerDegrees);

void SetRotation(engine::SceneObject& target, engine::Quaternion value);
void SetRotation(const engine::Component& target, engine::Quaternion value);
void SetRotation(engine::SceneObject& target, engine::Vector3 eulerDegrees);
void SetRotation(const engine::Component& target, engine::Vector3 eulerDegrees);

void SetEulerAngles(engine::SceneObject& target, engine::Vector3 value);
void SetEulerAngles(const engine::Component& target, engine::Vector3 value);
void SetEulerAngles(engine::SceneObject& target, OptionalFloat x = {}, OptionalFloat y = {}, OptionalFloat z = {});
void SetEulerAngles(const engine::Component& target, OptionalFloat x = {}, OptionalFloat y = {},
                    OptionalFloat z = {});

void SetLocalEulerAngles(engine::SceneObject& target, engine::Vector3 value);
void SetLocalEulerAngles(const engine::Component& target, engine::Vector3 value);
void SetLocalEulerAngles(engine::SceneObject& target, OptionalFloat x = {}, OptionalFloat y = {},
                         OptionalFloat z = {});
void SetLocalEulerAngles(const engine::Component& target, OptionalFloat x = {}, OptionalFloat y = {},
                         OptionalFloat z = {});

void SetScale(engine::SceneObject& target, engine::Vector3 value);
void SetScale(const engine::Component& target, engine::Vector3 value);
void SetScale(engine::SceneObject& target, OptionalFloat x = {}, OptionalFloat y = {}, OptionalFloat z = {});
void SetScale(const engine::Component& target, OptionalFloat x = {}, OptionalFloat y = {}, OptionalFloat z = {});

}  // namespace EngineExtensions
