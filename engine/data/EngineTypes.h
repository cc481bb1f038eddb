#pragma once
// Registration of the engine's own types with the type registry (TypeRegistry.h).
//
// Call RegisterEngineTypes() once at start-up, before any scene or template is read (the app and
// the tests do); calling it again changes nothing. It registers:
//   SceneObject  operation SetActive(bool)
//   Component    operation SetEnabled(bool), offered by every component
//   Transform    localPosition, localRotation (Euler degrees in data), localScale
//   Image, EventTrigger (engine/ui) and the enums and records they use
// and each engine module's own registration: a new module adds one line to RegisterEngineTypes()
// in EngineTypes.cpp calling its types' Register functions.

namespace engine {

void RegisterEngineTypes();

}  // namespace engine
