#pragma once
// Slider: a value between `minValue` and `maxValue`, set by code or by pressing and dragging along
// the slider's rectangle from left (minimum) to right (maximum) while `interactable`.
//
// Write the value through SetValue: it clamps (and rounds, with `wholeNumbers`), and when the value
// changes it updates the fill and handle and raises `onValueChanged` with the new value at once.
// Setting the value it already has raises nothing. The `value` field is the stored value for scene
// data; writing it directly bypasses both. Reversed limits are taken in increasing order.

#include "engine/core/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/ui/PointerHandlers.h"

namespace engine {

class TypeRegistry;

class RectTransform;

class Slider : public Component, public IPointerDownHandler, public IDragHandler {
 public:
  float minValue = 0.f;
  float maxValue = 1.f;
  bool wholeNumbers = false;
  bool interactable = true;
  float value = 0.f;
  Event<float> onValueChanged;
  Ref<RectTransform> fillRect;    ///< optional: stretched from the left to the value
  Ref<RectTransform> handleRect;  ///< optional: anchored at the value

  void SetValue(float newValue);
  void SetValueWithoutNotify(float newValue);
  float normalizedValue() const;
  void SetNormalizedValue(float normalized);

  void Awake() override { UpdateVisuals(); }
  void OnPointerDown(PointerEventData& eventData) override { SetFromPointer(eventData); }
  void OnDrag(PointerEventData& eventData) override { SetFromPointer(eventData); }

  static void Register(TypeRegistry& types);

 private:
  float Validate(float v) const;
  void Set(float newValue, bool notify);
  void SetFromPointer(const PointerEventData& eventData);
  void UpdateVisuals();
};

}  // namespace engine
