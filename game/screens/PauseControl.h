#pragma once
// PauseControl: the on-screen pause for a touch screen, on a button of the gameplay panel whose
// click calls the registered operation `Pause`. It asks the engine for the player's pause (the
// window's, the one Escape and P give), which starts between two frames. Where nothing offers a
// pause (headless, a page without one) the control hides its own object when it is enabled, so
// it never shows a button that does nothing. Main thread only.

#include "engine/scene/Component.h"

namespace engine {
class TypeRegistry;
}  // namespace engine

class PauseControl : public engine::Component {
 public:
  void OnEnable() override;
  // Asks for the pause; answers whether anything could pause.
  bool Pause();

  static void Register(engine::TypeRegistry& types);
};
