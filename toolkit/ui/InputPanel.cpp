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
  const float k = kReferenceWidth / static_cast<float>(engine::Screen::width());
  return {k * pixels.x, k * pixels.y};
}

// Each handler checks between its events that a listener has not destroyed the panel outright.
void InputPanel::OnDrag(PointerEventData& eventData) {
  const engine::Ref<InputPanel> self(this);
  OnDragDelta.Invoke(ToReference(eventData.delta));
  if (!self) return;
  OnDragPosition.Invoke(ToReference(eventData.position));
  if (!self) return;
  OnDragFullInfo.Invoke(eventData);
}

void InputPanel::OnPointerDown(PointerEventData& eventData) {
  const engine::Ref<InputPanel> self(this);
  OnPointDownPosition.Invoke(ToReference(eventData.position));
  if (!self) return;
  OnPointerDownEvent.Invoke();
  if (!self) return;
  OnPointerDownFullInfo.Invoke(eventData);
}

void InputPanel::OnPointerUp(PointerEventData& eventData) {
  const engine::Ref<InputPanel> self(this);
  OnPointerUpPosition.Invoke(ToReference(eventData.position));
  if (!self) return;
  OnPointerUpEvent.Invoke();
  if (!self) return;
  OnPointerUpFullInfo.Invoke(eventData);
}

void InputPanel::OnPointerExit(PointerEventData& eventData) {
  const engine::Ref<InputPanel> self(this);
  OnPointerExitPosition.Invoke(ToReference(eventData.position));
  if (!self) return;
  OnPointerExitEvent.Invoke();
  if (!self) return;
  OnPointerExitFullInfo.Invoke(eventData);
}

// A surface without its image has nothing to switch; both calls then do nothing.
void InputPanel::Enable() {
  if (engine::Image* image = inputImage.get()) image->SetEnabled(true);
}

void InputPanel::Disable() {
  if (engine::Image* image = inputImage.get()) image->SetEnabled(false);
}

void InputPanel::Register(engine::TypeRegistry& types) {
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
