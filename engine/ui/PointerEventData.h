#pragma once
// PointerEventData: the event system's record of one pointer (the mouse button or a finger), handed
// to every pointer handler. The same record lives from the pointer's press (or first move) until it
// is released and lifted, so handlers see it change; keep a copy, not a reference, to remember a
// value.
//
// Positions are screen pixels, bottom-left origin, y up (see engine/input/Input.h).

#include <vector>

#include "engine/input/Input.h"
#include "engine/math/Vector2.h"
#include "engine/scene/Ref.h"
#include "engine/scene/SceneObject.h"

namespace engine {

class PointerEventData {
 public:
  int pointerId = Input::kMouseLeft;  ///< finger id, or Input::kMouse* for the mouse
  PointerButton button = PointerButton::Left;
  Vector2 position;       ///< where the pointer is now
  Vector2 delta;          ///< movement since the previous event of this pointer
  Vector2 pressPosition;  ///< where the current (or last) press began
  int clickCount = 0;     ///< presses in a row on the same object, each within the double-click time
  double clickTime = 0.0; ///< unscaled time of the last press
  bool dragging = false;  ///< the press has moved past the drag threshold
  bool eligibleForClick = false;

  Ref<SceneObject> pointerCurrentRaycast;  ///< topmost pointer target under the pointer
  Ref<SceneObject> pointerEnter;           ///< deepest object the pointer is over (of `hovered`)
  Ref<SceneObject> pointerPress;           ///< object that took the press
  Ref<SceneObject> pointerDrag;            ///< object that takes the drags of the press
  std::vector<Ref<SceneObject>> hovered;   ///< pointerEnter and its ancestors, deepest first

  bool IsPointerMoving() const { return delta.sqrMagnitude() > 0.f; }
};

}  // namespace engine
