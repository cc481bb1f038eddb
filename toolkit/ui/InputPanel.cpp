/*
 * Turns pointer callbacks into public events, converting pixels to reference units on the way. The
 * four handlers follow one pattern: stop if disabled, raise two lighter events, then pass on the
 * whole pointer record, rechecking in between because a listener may disable or destroy the panel.
 * The disabled flag is what the handlers share with Enable and Disable, which also switch the
 * image found in Awake.
 */
#include "toolkit/ui/InputPanel.h"

#include "engine/core/Screen.h"
#include "engine/data/TypeRegistry.h"
#include "engine/scene/SceneObject.h"
#include "toolkit/core/EditorAttributes.h"

namespace EngineExtensions {

using engine::PointerEventData;
using engine::Vector2;

void InputPanel::Awake() { inputImage = GetComponent<engine::Image>(); }

Vector2 InputPanel::ToReference(Vector2 pixels) {
  // On a screen 768 pixels wide k is 2, so the pixel point (100, 300) becomes (200, 600).
  const float k = kReferenceWidth / static_cast<float>(engine::Screen::width());
  return {k * pixels.x, k * pixels.y};
}

// Each handler checks before each event that the panel is still enabled and that a listener has
// not destroyed it outright.
void InputPanel::OnDrag(PointerEventData& eventData) {
  if (disabled) return;
  const engine::Ref<InputPanel> self(this);
  OnDragDelta.Invoke(ToReference(eventData.delta));
  // The order of the tests matters: self is a local that can still be asked after the panel is
  // gone, whereas disabled is a member and may be read only while the panel exists.
  if (!self || disabled) return;
  OnDragPosition.Invoke(ToReference(eventData.position));
  if (!self || disabled) return;
  // The record is passed on without conversion, so its position and delta stay in pixels, unlike
  // the two events before it.
  OnDragFullInfo.Invoke(eventData);
}

void InputPanel::OnPointerDown(PointerEventData& eventData) {
  if (disabled) return;
  const engine::Ref<InputPanel> self(this);
  OnPointDownPosition.Invoke(ToReference(eventData.position));
  if (!self || disabled) return;
  OnPointerDownEvent.Invoke();
  if (!self || disabled) return;
  OnPointerDownFullInfo.Invoke(eventData);
}

void InputPanel::OnPointerUp(PointerEventData& eventData) {
  if (disabled) return;
  const engine::Ref<InputPanel> self(this);
  OnPointerUpPosition.Invoke(ToReference(eventData.position));
  if (!self || disabled) return;
  OnPointerUpEvent.Invoke();
  if (!self || disabled) return;
  OnPointerUpFullInfo.Invoke(eventData);
}

void InputPanel::OnPointerExit(PointerEventData& eventData) {
  if (disabled) return;
  const engine::Ref<InputPanel> self(this);
  OnPointerExitPosition.Invoke(ToReference(eventData.position));
  if (!self || disabled) return;
  OnPointerExitEvent.Invoke();
  if (!self || disabled) return;
  OnPointerExitFullInfo.Invoke(eventData);
}

// The image lets new presses pass the surface by; the flag also silences a press already under
// way, which the event system keeps delivering to the object it started on.
void InputPanel::Enable() {
  // If a press is still held when the flag clears, its remaining drag and up events are raised
  // again.
  disabled = false;
  if (engine::Image* image = inputImage.get()) image->SetEnabled(true);
}

void InputPanel::Disable() {
  disabled = true;
  // Without an image the flag alone still silences the handlers.
  if (engine::Image* image = inputImage.get()) image->SetEnabled(false);
}

void InputPanel::Register(engine::TypeRegistry& types) {
  // A heading is attached to the first field of its group, so the order of these calls decides
  // which events stand under it.
  types.Type<InputPanel>("InputPanel")
      .Field("OnDragFullInfo", &InputPanel::OnDragFullInfo,
             CustomHeaderAttribute("Full Info Events", true).Space(16))
      .Field("OnPointerDownFullInfo", &InputPanel::OnPointerDownFullInfo)
      .Field("OnPointerUpFullInfo", &InputPanel::OnPointerUpFullInfo)
      .Field("OnPointerExitFullInfo", &InputPanel::OnPointerExitFullInfo)
      .Field("OnDragDelta", &InputPanel::OnDragDelta, CustomHeaderAttribute("Delta Event", true).Space(16))
      .Field("OnDragPosition", &InputPanel::OnDragPosition,
             CustomHeaderAttribute("Position Events", true).Space(16))
      .Field("OnPointDownPosition", &InputPanel::OnPointDownPosition)
      .Field("OnPointerUpPosition", &InputPanel::OnPointerUpPosition)
      .Field("OnPointerExitPosition", &InputPanel::OnPointerExitPosition)
      .Field("OnPointerDownEvent", &InputPanel::OnPointerDownEvent,
             CustomHeaderAttribute("Pointer Events", true).Space(16))
      .Field("OnPointerUpEvent", &InputPanel::OnPointerUpEvent)
      .Field("OnPointerExitEvent", &InputPanel::OnPointerExitEvent)
      .Operation("Enable", &InputPanel::Enable)
      .Operation("Disable", &InputPanel::Disable);
}

}  // namespace EngineExtensions
