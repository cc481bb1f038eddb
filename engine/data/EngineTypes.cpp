/*
 * Fills the registry that Types() returns: the scene types first, through the local helper, then
 * each module's types through their own Register functions.
 */
#include "engine/data/EngineTypes.h"

#include "engine/animation/Animator.h"
#include "engine/animation/PoseRig.h"
#include "engine/data/TypeRegistry.h"
#include "engine/scene/Transform.h"
#include "engine/tween/Ease.h"
#include "engine/ui/EventTrigger.h"
#include "engine/ui/Image.h"

namespace engine {

namespace {

void RegisterSceneTypes(TypeRegistry& types) {
  types.Type<SceneObject>("SceneObject").Operation("SetActive", &SceneObject::SetActive);
  types.Type<Component>("Component").Operation("SetEnabled", &Component::SetEnabled);
  // Each pose property pairs a getter with a setter, so a registered write goes through
  // Transform's setter and not straight into a member.
  types.Type<Transform>("Transform")
      .Property("localPosition", &Transform::localPosition, &Transform::SetLocalPosition)
      .Property("localRotation", &Transform::localRotation, &Transform::SetLocalRotation)
      .Property("localScale", &Transform::localScale, &Transform::SetLocalScale);
}

}  // namespace

void RegisterEngineTypes() {
  TypeRegistry& types = Types();
  RegisterSceneTypes(types);
  Image::Register(types);
  EventTrigger::Register(types);
  Animator::Register(types);
  PoseRig::Register(types);
  RegisterEase(types);
}

}  // namespace engine
