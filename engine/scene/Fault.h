#pragma once
// Fault containment: game code the engine calls (lifecycle hooks, physics callbacks, tween
// completion steps, scene bindings, event listeners, routines) is contained at that one call. An
// exception it throws becomes one error line, and the frame goes on with the next call:
//
//   <call> of <subject> failed: <exception text>
//
// <call> names what was called ("Update", "OnCollisionEnter", "Tween completion step",
// "Scene binding 'NextLevel'", "Routine 'Blink'"); <subject> is a component ("Mover on
// 'Hall/Player'", the type's registered name and the object's path of names from its root), a scene
// object or a transform ("'Hall/Player'"), or another object's type name. With no subject the line is
// "<call> failed: <text>"; a routine's line says "failed and was stopped". An exception that is not
// a std::exception reads "an unknown exception".
//
// The try block costs nothing while nothing throws (table-based unwinding); the line is built only
// in the catch. Main thread only.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/scene/Object.h"

namespace engine {

class SceneObject;

// The names from the object's root down to it, joined by '/' ("Hall/Belt/Bag").
std::string HierarchyPath(const SceneObject& object);

// Logs the exception being handled (call only from inside a catch block). `name`, when not empty,
// is quoted after `call`; `subject` is null or alive.
void LogCaughtFault(const char* call, std::string_view name, const Object* subject,
                    const char* outcome = "failed") noexcept;

// Calls `body`; an exception it throws is logged against `subject` (when the subject survived the
// call) and goes no further.
template <class Body>
inline void CallContained(const char* call, std::string_view name, const Object* subject, Body&& body) noexcept {
  const uint32_t slot = subject ? subject->liveSlot() : 0, generation = subject ? subject->liveGeneration() : 0;
  try {
    body();
  } catch (...) {
    LogCaughtFault(call, name, subject && liveness::IsAlive(slot, generation) ? subject : nullptr);
  }
}
template <class Body>
inline void CallContained(const char* call, const Object* subject, Body&& body) noexcept {
  CallContained(call, {}, subject, static_cast<Body&&>(body));
}

}  // namespace engine
