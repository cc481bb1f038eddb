#pragma once
// Registration of the toolkit's serialised types with the engine's type registry
// (engine/data/TypeRegistry.h).
//
// Call RegisterToolkitTypes() once at start-up, before any scene or template is read. It first
// calls engine::RegisterEngineTypes() (the toolkit's types name the engine's, so one call does
// both); calling it again changes nothing. It registers:
//   ui     InputPanel (the twelve events, with their headings; Enable, Disable),
//          CanvasReferenceScaler (mainReferenceResolution, matchWidthOrHeight, uiScaleMode)
//   core   the records Easer (with the EaseType enum), FloatRange, IntRange, Vector2Range,
//          Vector3Range and ParticleData
// Each type's Register sits beside its definition; a new toolkit type adds its Register call to
// RegisterToolkitTypes() in ToolkitTypes.cpp.

namespace EngineExtensions {

void RegisterToolkitTypes();

}  // namespace EngineExtensions
