/*
 * Passes identity queries to the owning object, and enabling and routine calls to the current
 * engine. `owner_` is used unchecked, so a component must be attached to an object before these
 * calls.
 */
#include "engine/scene/Component.h"

#include "engine/core/Log.h"
#include "engine/scene/Engine.h"

namespace engine {

Transform& Component::transform() const { return owner_->transform(); }
const std::string& Component::name() const { return owner_->name(); }
const std::string& Component::tag() const { return owner_->tag(); }
bool Component::CompareTag(std::string_view tag) const { return owner_->CompareTag(tag); }

void Component::SetEnabled(bool enabled) {
  // Setting the same value again stops here, so the engine hears only of real changes.
  if (!CanBeDisabled() || enabled == enabled_) return;
  enabled_ = enabled;
  // The flag is already updated when the engine is told; with no engine, it is just stored.
  if (Engine::HasCurrent()) Engine::Current().ComponentEnabledChanged(*this);
}

bool Component::isActiveAndEnabled() const { return live_; }

RoutineHandle Component::StartRoutine(Routine routine) { return StartRoutine({}, std::move(routine)); }

RoutineHandle Component::StartRoutine(std::string_view name, Routine routine) {
  if (!routine) return {};
  // `enabled_` is not tested, so a disabled component on an active object can start routines.
  if (destroying_ || !owner_->scene().running() || !owner_->activeInHierarchy()) {
    Log::Error("Routine '" + std::string(name) + "' couldn't be started because the object '" + owner_->name() +
               "' is inactive");
    return {};
  }
  // Set before Start, because the routine's first step runs inside that call and may itself
  // deactivate the object.
  owner_->routinesStarted_ = true;  // its deactivation looks for routines to stop from now on
  return Engine::Current().routines().Start(*this, std::move(routine), name);
}

void Component::StopRoutine(std::string_view name) { Engine::Current().routines().StopNamed(*this, name); }
void Component::StopRoutine(RoutineHandle handle) { Engine::Current().routines().Stop(handle); }
void Component::StopAllRoutines() {
  // With no routine recorded, this returns without needing a current engine.
  if (routineHead_ != detail::kNoSlot) Engine::Current().routines().StopAll(*this);
}
size_t Component::RunningRoutineCount() const { return Engine::Current().routines().RunningCount(*this); }

// The base versions mark themselves as not overridden, so the engine stops calling them.
void Component::FixedUpdate() { missingHooks_ |= 1u << kFixedUpdate; }
void Component::Update() { missingHooks_ |= 1u << kUpdate; }
void Component::LateUpdate() { missingHooks_ |= 1u << kLateUpdate; }
void Component::OnGui() { missingHooks_ |= 1u << kOnGui; }

}  // namespace engine
