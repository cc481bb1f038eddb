/*
 * Works out a screen element's rectangle from its anchors, pivot and offsets each time it is
 * asked; nothing is kept, so a changed field shows in the next call. rect() takes its frame from
 * parentRect(), which asks the nearest laid-out ancestor for its own rect(), so one call climbs
 * until it meets a root canvas or runs out of parents and uses the screen. Lengths stay in canvas
 * units until screenRect() multiplies them by the scale factor.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/Screen.h"
#include "engine/data/TypeRegistry.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Canvas.h"

namespace engine {

namespace {
Rect ScreenInPixels() {
  return Rect(0.f, 0.f, static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
}

// The rectangle an object lays out its children in, if it has one of its own.
bool OwnRect(const SceneObject& object, Rect& out) {
  // The root canvas test comes first, so on an object with both, the canvas's size counts and the
  // RectTransform's fields do not.
  if (const Canvas* c = Canvas::Of(object); c && c->isRootCanvas()) {
    out = Rect(Vector2::zero(), c->size());
    return true;
  }
  if (const RectTransform* rt = object.GetComponent<RectTransform>()) {
    out = rt->rect();
    return true;
  }
  return false;
}
}  // namespace

void RectTransform::Stretch() {
  anchorMin = Vector2::zero();
  anchorMax = Vector2::one();
  anchoredPosition = Vector2::zero();
  sizeDelta = Vector2::zero();
}

Rect RectTransform::parentRect() const {
  Rect r;
  for (Transform* p = transform().parent(); p; p = p->parent())
    if (OwnRect(p->sceneObject(), r)) return r;
  return ScreenInPixels();
}

Rect RectTransform::rect() const {
  if (const Canvas* c = Canvas::Of(sceneObject()); c && c->isRootCanvas()) return Rect(Vector2::zero(), c->size());
  const Rect parent = parentRect();
  const Vector2 boxMin = parent.min() + Vector2::Scale(parent.size(), anchorMin);
  const Vector2 boxMax = parent.min() + Vector2::Scale(parent.size(), anchorMax);
  const Vector2 size = (boxMax - boxMin) + sizeDelta;
  // In an 800 x 600 parent with centred anchors and pivot, a sizeDelta of (100, 100) and an
  // anchoredPosition of (10, 0), the pivot lands at (410, 300) and the rectangle starts at (360,
  // 250).
  const Vector2 pivotPoint = boxMin + Vector2::Scale(boxMax - boxMin, pivot) + anchoredPosition;
  return Rect(pivotPoint - Vector2::Scale(size, pivot), size);
}

Rect RectTransform::screenRect() const {
  const Rect r = rect();
  const float s = scaleFactor();
  return Rect(r.position() * s, r.size() * s);
}

void RectTransform::MovePivotTo(Vector2 canvasPoint) {
  const Rect r = rect();
  const Vector2 pivotNow = r.position() + Vector2::Scale(r.size(), pivot);
  // The pivot point moves one for one with anchoredPosition, so adding the gap is enough.
  anchoredPosition += canvasPoint - pivotNow;
}

Canvas* RectTransform::canvas() const {
  for (Transform* t = &transform(); t; t = t->parent())
    if (Canvas* c = Canvas::Of(t->sceneObject())) return c;
  return nullptr;
}

float RectTransform::scaleFactor() const {
  const Canvas* c = canvas();
  return c ? c->scaleFactor() : 1.f;
}

RectTransform* RectTransform::parentRectTransform() const {
  for (Transform* p = transform().parent(); p; p = p->parent())
    if (RectTransform* rt = p->sceneObject().GetComponent<RectTransform>()) return rt;
  return nullptr;
}

void RectTransform::Register(TypeRegistry& types) {
  types.Type<RectTransform>("RectTransform")
      .Field("anchorMin", &RectTransform::anchorMin)
      .Field("anchorMax", &RectTransform::anchorMax)
      .Field("pivot", &RectTransform::pivot)
      .Field("anchoredPosition", &RectTransform::anchoredPosition)
      .Field("sizeDelta", &RectTransform::sizeDelta);
}

}  // namespace engine
