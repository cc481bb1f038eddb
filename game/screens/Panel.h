#pragma once
// Panel: one screen panel as UIManager lists it. A plain record authored inside UIManager's list,
// not a component; "shown" means its object is active.

#include "engine/scene/Ref.h"
#include "engine/scene/SceneObject.h"
#include "game/screens/PanelType.h"

namespace engine {
class TypeRegistry;
}

struct Panel {
  engine::Ref<engine::SceneObject> panelObject;  ///< the panel's root object
  PanelType panelType = PanelType::None;

  // Activate / deactivate panelObject; a missing one is skipped.
  void Show();
  void Hide();

  // The record "Panel" and the enumerations "PanelType" and "FadeType".
  static void Register(engine::TypeRegistry& types);
};
