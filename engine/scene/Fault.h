#pragma once
// Contained calls into game code: the line shape and its logging are in engine/core/Fault.h.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/Fault.h"
#include "engine/scene/Object.h"

namespace engine {

class SceneObject;

// The names from the object's root down to it, joined by '/' ("Hall/Belt/Bag").
std::string HierarchyPath(const SceneObject& object);

// Calls `body`; an exception it throws is logged against `subject` (when the subject survived the
// call) and goes no further. For calls made once in a while (Awake, a physics callback): the hook
// loop of the engine checks survival without reading the subject first.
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
