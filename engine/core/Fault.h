#pragma once
// Fault containment: game code the engine calls (lifecycle hooks, physics callbacks, tween
// completion steps, scene bindings, event listeners, routines) is contained at that one call. An
// exception it throws becomes one error line, and the frame goes on with the next call:
//
//   <call> of <subject> failed: <exception text>
//
// <call> names what was called ("Update", "OnCollisionEnter", "Tween completion step",
// "Scene binding 'NextLevel'", "Routine 'Blink'"); <subject> is a component ("Mover on
// 'Hall/Player'": the type's registered name and the object's path of names from its root), a
// scene object or a transform ("'Hall/Player'"), or another object's type name. With no subject
// (a listener without an owner, or one whose object the call itself destroyed) the line is
// "<call> failed: <text>"; a routine's line says "failed and was stopped". An exception that is not
// a std::exception reads "an unknown exception".
//
// The try block costs nothing while nothing throws (table-based unwinding); the line is built only
// in the catch. engine/scene/Fault.h wraps a call. Main thread only.

#include <cstdint>
#include <string_view>

namespace engine {

class Object;

// Logs the exception being handled (call only from inside a catch block). `name`, when not empty,
// is quoted after `call`; `subject` is null or alive. (Defined with the type registry, which
// knows the registered type names.)
void LogCaughtFault(const char* call, std::string_view name, const Object* subject,
                    const char* outcome = "failed") noexcept;

// How many contained faults were an allocation that failed (std::bad_alloc), since the process
// began. A scene load compares it before and after: a load that ran out of memory is not a scene
// to play, however much of it was built (Engine::lastLoadRanOutOfMemory).
uint64_t ContainedAllocationFailures() noexcept;

}  // namespace engine
