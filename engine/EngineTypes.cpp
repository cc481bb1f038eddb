/*
 * Makes the engine's own types reachable by name through the shared type registry. The one public
 * function fetches that registry and passes it to a helper for each area; the scene types are
 * spelled out here, while the other classes describe themselves through their own static Register.
 * Scene documents name types as text, so all this has to run before the first one is read.
 */
#include "engine/EngineTypes.h"

#include "engine/animation/Animator.h"
#include "engine/animation/PoseRig.h"
#include "engine/data/TypeRegistry.h"
#include "engine/gui/GuiStyle.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/scene/Transform.h"
#include "engine/tween/Ease.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/FloatingJoystick.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace engine {

namespace {

// The quoted names are what data refers to, so changing one breaks the documents that use it,
// while renaming the C++ method behind it does not.
void RegisterSceneTypes(TypeRegistry& types) {
  types.Type<SceneObject>("SceneObject").Operation("SetActive", &SceneObject::SetActive);
  types.Type<Component>("Component").Operation("SetEnabled", &Component::SetEnabled);
  // Getter and setter pairs, not pointers to members, so a value set by name goes through the same
  // setter that game code calls.
  types.Type<Transform>("Transform")
      .Property("localPosition", &Transform::localPosition, &Transform::SetLocalPosition)
      .Property("localRotation", &Transform::localRotation, &Transform::SetLocalRotation)
      .Property("localScale", &Transform::localScale, &Transform::SetLocalScale);
}

void RegisterPhysicsTypes(TypeRegistry& types) {
  RigidBody::Register(types);
  BoxCollider::Register(types);
  SphereCollider::Register(types);
  CapsuleCollider::Register(types);
}

void RegisterScreenUiTypes(TypeRegistry& types) {
  Canvas::Register(types);
  CanvasScaler::Register(types);
  RectTransform::Register(types);
  Image::Register(types);
  Text::Register(types);
  Button::Register(types);
  Slider::Register(types);
  EventTrigger::Register(types);
  FloatingJoystick::Register(types);
  GuiStyle::Register(types);
}

void RegisterRenderTypes(TypeRegistry& types) {
  Camera::Register(types);
  MeshRenderer::Register(types);
  SkinnedMeshRenderer::Register(types);
  ParticleSystem::Register(types);
  Light::Register(types);
}

}  // namespace

// No flag here records an earlier call: that a repeat changes nothing rests on the registry and on
// each Register it calls.
void RegisterEngineTypes() {
  TypeRegistry& types = Types();
  RegisterSceneTypes(types);
  RegisterPhysicsTypes(types);
  RegisterScreenUiTypes(types);
  RegisterRenderTypes(types);
  Animator::Register(types);
  PoseRig::Register(types);
  RegisterEase(types);
}

}  // namespace engine
