#pragma once
// Button: raises `onClick` when a press and release on its object (or a child without a click
// handler of its own) complete while it is interactable and enabled. It needs a graphic that
// catches the pointer, on its object or below it.

#include "engine/core/Event.h"
#include "engine/scene/Component.h"
#include "engine/ui/PointerHandlers.h"

namespace engine {

class TypeRegistry;

class Button : public Component, public IPointerClickHandler {
 public:
  bool interactable = true;
  Event<> onClick;

  void OnPointerClick(PointerEventData& eventData) override;

  static void Register(TypeRegistry& types);
};

}  // namespace engine
