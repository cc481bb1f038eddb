/*
 * Fits the canvas scaler on the same object to the screen once, in Awake: the reference width
 * follows the aspect ratio while the reference height stays as authored.
 */
#include "toolkit/ui/CanvasReferenceScaler.h"

#include "engine/core/Screen.h"
#include "engine/data/TypeRegistry.h"
#include "engine/scene/SceneObject.h"
#include "toolkit/core/EditorAttributes.h"

namespace EngineExtensions {

void CanvasReferenceScaler::Awake() {
  canvasScaler = GetComponent<engine::CanvasScaler>();
  // Must follow the lookup above, since the adjustment gives up when the scaler reference is
  // empty.
  AdjustReferenceResolution();
}

void CanvasReferenceScaler::AdjustReferenceResolution() {
  engine::CanvasScaler* scaler = canvasScaler.get();
  if (!scaler) return;
  scaler->uiScaleMode = uiScaleMode;
  scaler->matchWidthOrHeight = matchWidthOrHeight;
  const float aspect = static_cast<float>(engine::Screen::width()) / static_cast<float>(engine::Screen::height());
  // On a 1080 by 1920 screen the aspect is 0.5625, so the default 1536 by 2048 becomes about 1871
  // by 2048.
  scaler->referenceResolution = {mainReferenceResolution.x * aspect / kMainAspectRatio, mainReferenceResolution.y};
}

void CanvasReferenceScaler::Register(engine::TypeRegistry& types) {
  engine::CanvasScaler::Register(types);
  types.Type<CanvasReferenceScaler>("CanvasReferenceScaler")
      .Field("mainReferenceResolution", &CanvasReferenceScaler::mainReferenceResolution,
             CustomHeaderAttribute("Canvas Reference Setup", true))
      .Field("matchWidthOrHeight", &CanvasReferenceScaler::matchWidthOrHeight)
      .Field("uiScaleMode", &CanvasReferenceScaler::uiScaleMode);
}

}  // namespace EngineExtensions
