#pragma once
// The event types of the input surface. Each is a scene-serialisable multicast event: listeners are
// wired in the scene or added at run time, and invoking calls every listener in order.

#include "engine/core/Event.h"
#include "engine/math/Vector2.h"
#include "engine/ui/PointerEventData.h"

namespace EngineExtensions {

// Carries a position or delta in reference units.
class PositionEvent : public engine::Event<engine::Vector2> {};
// Carries the event system's full pointer record.
class PointerEventDataEvent : public engine::Event<engine::PointerEventData&> {};
// A bare notification.
class EmptyEvent : public engine::Event<> {};

}  // namespace EngineExtensions
