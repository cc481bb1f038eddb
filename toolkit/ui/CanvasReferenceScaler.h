#pragma once
// CanvasReferenceScaler: adapts the reference resolution of the canvas scaler on its object to the
// screen's aspect ratio, once, when it is created (later size or orientation changes are not
// followed).
//
// In order: the scaler's mode becomes `uiScaleMode`, its match `matchWidthOrHeight`, and its
// reference resolution (mainReferenceResolution.x * (screen width / screen height) / 0.4618,
// mainReferenceResolution.y). 0.4618 is the aspect ratio at which the reference width equals
// mainReferenceResolution.x; wider screens get a proportionally wider reference. Without a canvas
// scaler on the object nothing is done.

#include "engine/math/Vector2.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/ui/CanvasScaler.h"

namespace engine {
class TypeRegistry;
}  // namespace engine

namespace EngineExtensions {

class CanvasReferenceScaler : public engine::Component {
 public:
  static constexpr float kMainAspectRatio = 0.4618f;

  void Awake() override;

  static void Register(engine::TypeRegistry& types);

 private:
  engine::Ref<engine::CanvasScaler> canvasScaler;  // on this object, taken on creation

 public:
  // Authored fields (scene data sets them; nothing else should).
  engine::Vector2 mainReferenceResolution{1536.f, 2048.f};
  float matchWidthOrHeight = 0.f;  ///< copied to the scaler: 0 matches width, 1 height
  engine::CanvasScaleMode uiScaleMode = engine::CanvasScaleMode::ScaleWithScreenSize;

 private:
  void AdjustReferenceResolution();
};

}  // namespace EngineExtensions
