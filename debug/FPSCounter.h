#pragma once
// FPSCounter: the smoothed frame time and frame rate in a screen text, coloured by how fast the
// game runs, for testers; it can also show a level name.
//
// Every frame the smoothed time closes a tenth of its gap to the last frame's real (unscaled)
// duration, starting from 0, so the first frames show a high rate that settles over a few dozen
// frames. The rate is its inverse (infinite while the smoothed time is 0). Colour: red below 25
// frames per second, orange from 25 up to below 35, green from 35 on (and for an infinite rate).
// The text is "MS: <ms>\nFPS:  <fps>": milliseconds with one decimal and the rate as a whole
// number, in the device's number culture, rounded half away from zero.

#include <optional>
#include <string>

#include "engine/math/Color.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace engine {
class Text;
class TypeRegistry;
}  // namespace engine

namespace EngineExtensions {

class FPSCounter : public engine::Component {
 public:
  static inline engine::Color RedColor{1.f, 0.2f, 0.2f, 1.f};
  static inline engine::Color OrangeColor{1.f, 0.63f, 0.18f, 1.f};
  static inline engine::Color GreenColor{0.23f, 1.f, 0.2f, 1.f};

  float deltaTime = 0.f;  ///< smoothed frame time, seconds
  engine::Ref<engine::Text> fpsText;
  engine::Ref<engine::Text> levelNameText;  ///< may be absent

  // Shows `levelName`, or the empty text when there is none.
  void UpdateLevelText(const std::optional<std::string>& levelName);

  void Update() override;

  static void Register(engine::TypeRegistry& types);

 private:
  void UpdateVisuals();
};

}  // namespace EngineExtensions
