/*
 * Works out how many screen pixels one canvas unit covers, either from a fixed factor or from the
 * screen's size relative to a reference resolution.
 */
#include "engine/ui/CanvasScaler.h"

#include <cmath>

#include "engine/core/Screen.h"
#include "engine/data/TypeRegistry.h"
#include "engine/math/Mathf.h"

namespace engine {

float CanvasScaler::CurrentScaleFactor() const {
  if (uiScaleMode == CanvasScaleMode::ConstantPixelSize) return scaleFactor > 0.f ? scaleFactor : 1.f;
  // Written as a negated comparison so that NaN is turned away along with zero and negative sizes,
  // before the division and the logarithm.
  if (!(referenceResolution.x > 0.f) || !(referenceResolution.y > 0.f)) return 1.f;
  const float logWidth = std::log2(static_cast<float>(Screen::width()) / referenceResolution.x);
  const float logHeight = std::log2(static_cast<float>(Screen::height()) / referenceResolution.y);
  // For an 800 by 600 reference on a 1600 by 600 screen the logs are 1 and 0; a match of 0.5 gives
  // 2^0.5, about 1.41.
  return std::exp2(Mathf::Lerp(logWidth, logHeight, matchWidthOrHeight));
}

void CanvasScaler::Register(TypeRegistry& types) {
  types.Enum<CanvasScaleMode>("CanvasScaleMode",
                              {{"ConstantPixelSize", CanvasScaleMode::ConstantPixelSize},
                               {"ScaleWithScreenSize", CanvasScaleMode::ScaleWithScreenSize}});
  types.Type<CanvasScaler>("CanvasScaler")
      .Field("uiScaleMode", &CanvasScaler::uiScaleMode)
      .Field("scaleFactor", &CanvasScaler::scaleFactor)
      .Field("referenceResolution", &CanvasScaler::referenceResolution)
      .Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight);
}

}  // namespace engine
