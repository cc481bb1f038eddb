#include "engine/ui/Button.h"

#include "engine/ui/PointerEventData.h"

namespace engine {

void Button::OnPointerClick(PointerEventData& eventData) {
  if (!interactable || eventData.button != PointerButton::Left) return;
  onClick.Invoke();
}

}  // namespace engine
