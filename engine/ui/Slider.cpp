/*
 * Keeps a value within its limits and mirrors it in the fill and handle. Code and pointer input
 * both end in Set, which validates, stores, redraws and then notifies. Pointer positions arrive as
 * a 0 to 1 share of the rectangle's width and are mapped onto the limits first.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/data/TypeRegistry.h"
#include "engine/math/Mathf.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RectTransform.h"

namespace engine {

float Slider::Validate(float v) const {
  const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  v = Mathf::Clamp(v, lo, hi);
  return wholeNumbers ? std::round(v) : v;
}

void Slider::Set(float newValue, bool notify) {
  newValue = Validate(newValue);
  // Compared after validation, so with limits 0 and 1 and a value of 1, asking for 5 clamps to 1
  // and stops here. Dragging on past an end therefore raises no further events.
  if (newValue == value) return;
  value = newValue;
  UpdateVisuals();
  // Raised last, so listeners find the new value stored and the visuals already updated.
  if (notify) onValueChanged.Invoke(value);
}

void Slider::SetValue(float newValue) { Set(newValue, true); }
void Slider::SetValueWithoutNotify(float newValue) { Set(newValue, false); }

float Slider::normalizedValue() const {
  const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  return Mathf::InverseLerp(lo, hi, value);
}

void Slider::SetNormalizedValue(float normalized) {
  const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  SetValue(Mathf::Lerp(lo, hi, normalized));
}

void Slider::SetFromPointer(const PointerEventData& eventData) {
  if (!interactable || eventData.button != PointerButton::Left) return;
  const RectTransform* rt = GetComponent<RectTransform>();
  if (!rt) return;
  const Rect r = rt->rect();
  if (!(r.width > 0.f)) return;
  const Vector2 p = rt->ScreenToCanvasPoint(eventData.position);
  // A rectangle starting at x = 100 and 200 wide, pressed at x = 150, gives 50 / 200 = 0.25, which
  // is 2.5 on limits 0 to 10.
  SetNormalizedValue((p.x - r.x) / r.width);
}

void Slider::UpdateVisuals() {
  const float t = normalizedValue();
  if (RectTransform* fill = fillRect.get()) {
    // Only the horizontal anchors are driven; the vertical ones keep their authored values.
    fill->anchorMin = {0.f, fill->anchorMin.y};
    fill->anchorMax = {t, fill->anchorMax.y};
  }
  if (RectTransform* handle = handleRect.get()) {
    // Equal horizontal anchors pin the handle to a point, so its width comes from its sizeDelta
    // alone.
    handle->anchorMin = {t, handle->anchorMin.y};
    handle->anchorMax = {t, handle->anchorMax.y};
  }
}

void Slider::Register(TypeRegistry& types) {
  types.Type<Slider>("Slider")
      .Field("minValue", &Slider::minValue)
      .Field("maxValue", &Slider::maxValue)
      .Field("wholeNumbers", &Slider::wholeNumbers)
      .Field("interactable", &Slider::interactable)
      .Field("value", &Slider::value)
      .Field("onValueChanged", &Slider::onValueChanged)
      .Field("fillRect", &Slider::fillRect)
      .Field("handleRect", &Slider::handleRect)
      .Operation("SetValue", &Slider::SetValue)
      .Operation("SetValueWithoutNotify", &Slider::SetValueWithoutNotify)
      .Operation("SetNormalizedValue", &Slider::SetNormalizedValue);
}

}  // namespace engine
