/*
 * Turns a left-button click into an invocation of onClick unless interactable is off, and
 * registers both fields with the type registry by name.
 */
#include "engine/ui/Button.h"

#include "engine/data/TypeRegistry.h"
#include "engine/ui/PointerEventData.h"

namespace engine {

void Button::OnPointerClick(PointerEventData& eventData) {
  if (!interactable || eventData.button != PointerButton::Left) return;
  onClick.Invoke();
}

void Button::Register(TypeRegistry& types) {
  types.Type<Button>("Button")
      .Field("interactable", &Button::interactable)
      .Field("onClick", &Button::onClick);
}

}  // namespace engine
