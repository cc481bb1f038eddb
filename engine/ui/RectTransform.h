#pragma once
// RectTransform: the place of a screen element on its canvas, a component beside the object's
// Transform (which keeps the 3D pose and the hierarchy).
//
// Layout, in canvas units with the origin at the canvas's bottom-left corner and y up:
//   - the parent rectangle is that of the nearest ancestor with a RectTransform; the root canvas's
//     own rectangle is the whole screen in canvas units (screen pixels / the canvas scale factor);
//     an element outside any canvas lays out against the screen in pixels;
//   - the anchors (`anchorMin`, `anchorMax`, 0..1 of the parent rectangle) give an anchor box; equal
//     anchors pin the element to a point, different ones stretch it with the parent;
//   - size = anchor box size + `sizeDelta`;
//   - the `pivot` (0..1 of the element's own rectangle) sits at the point `pivot` of the anchor box,
//     moved by `anchoredPosition`.
// The Transform's local position, rotation and scale do not move screen elements.

#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/scene/Component.h"

namespace engine {

class TypeRegistry;

class Canvas;

class RectTransform : public Component {
 public:
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};
  Vector2 anchoredPosition;        ///< canvas units
  Vector2 sizeDelta{100.f, 100.f};  ///< canvas units added to the anchor box size

  bool CanBeDisabled() const override { return false; }

  // Anchors at both corners of the parent with no offset: fills the parent.
  void Stretch();

  // The element's rectangle on its canvas, in canvas units.
  Rect rect() const;
  // The same in screen pixels (bottom-left origin).
  Rect screenRect() const;
  // The parent rectangle this element lays out in, in canvas units.
  Rect parentRect() const;
  // Moves the element (through anchoredPosition) so that its pivot lands on `canvasPoint`.
  void MovePivotTo(Vector2 canvasPoint);

  // The nearest canvas at or above this object, or nullptr.
  Canvas* canvas() const;
  // Screen pixels per canvas unit for this element (1 outside any canvas).
  float scaleFactor() const;
  Vector2 ScreenToCanvasPoint(Vector2 screenPoint) const { return screenPoint / scaleFactor(); }
  bool ContainsScreenPoint(Vector2 screenPoint) const { return rect().Contains(ScreenToCanvasPoint(screenPoint)); }

  // The RectTransform of the nearest ancestor that has one.
  RectTransform* parentRectTransform() const;

  static void Register(TypeRegistry& types);
};

}  // namespace engine
