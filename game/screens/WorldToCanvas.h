#pragma once
// Where a point of the hall appears on a screen element's canvas, for the cues drawn over the 3D
// view (the tutorial hand, the "+1" and "MAX" over the stack).

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace engine {
class RectTransform;
}  // namespace engine

// The canvas point (canvas units, bottom-left origin, as RectTransform::MovePivotTo takes it) at
// which the main camera shows `world`, for an element laid out on `element`'s canvas. False, with
// `canvasPoint` untouched, when there is no main camera or the point lies behind it.
bool WorldToCanvas(engine::Vector3 world, const engine::RectTransform& element, engine::Vector2& canvasPoint);
