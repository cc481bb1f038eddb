#pragma once
// Registration of the engine's own types with the type registry (TypeRegistry.h).
//
// Call RegisterEngineTypes() once at start-up, before any scene or template is read (the app and
// the tests do); calling it again changes nothing. It registers:
//   scene    SceneObject (operation SetActive(bool)), Component (operation SetEnabled(bool),
//            offered by every component), Transform (localPosition, localRotation in Euler
//            degrees, localScale)
//   physics  RigidBody (constraints as flags), the colliders (Collider, BoxCollider,
//            SphereCollider, CapsuleCollider) and their PhysicsMaterial
//   UI       Canvas, CanvasScaler, RectTransform, Graphic with Image and Text, Button (onClick),
//            Slider (onValueChanged; SetValue), EventTrigger, FloatingJoystick; the GUI's
//            GuiStyle and RectOffset records
//   render   Camera, Renderer with MeshRenderer and SkinnedMeshRenderer (their plain data),
//            ParticleSystem (settings; Play, Stop, Clear, Emit)
// and the enums these use. Each type's Register sits beside its definition; a new engine type
// adds its Register call to RegisterEngineTypes() in EngineTypes.cpp.

namespace engine {

void RegisterEngineTypes();

}  // namespace engine
