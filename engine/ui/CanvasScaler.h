#pragma once
// CanvasScaler: sets the scale factor of the canvas on its object (screen pixels per canvas unit).
//
//   ConstantPixelSize    the factor is `scaleFactor`.
//   ScaleWithScreenSize  the canvas keeps the proportions of `referenceResolution`: the factor is
//                        2 ^ lerp(log2(screen width / reference width),
//                                 log2(screen height / reference height), matchWidthOrHeight),
//                        so match 0 fits the width, 1 the height, and values between blend them
//                        geometrically. The screen size is read at each call, so it follows the
//                        screen's changes.
// A non-positive reference size or constant factor counts as a factor of 1.

#include <cstdint>

#include "engine/math/Vector2.h"
#include "engine/scene/Component.h"

namespace engine {

class TypeRegistry;

enum class CanvasScaleMode : uint8_t { ConstantPixelSize, ScaleWithScreenSize };

class CanvasScaler : public Component {
 public:
  CanvasScaleMode uiScaleMode = CanvasScaleMode::ConstantPixelSize;
  float scaleFactor = 1.f;                   ///< ConstantPixelSize: pixels per canvas unit
  Vector2 referenceResolution{800.f, 600.f};  ///< ScaleWithScreenSize: canvas units
  float matchWidthOrHeight = 0.f;            ///< ScaleWithScreenSize: 0 width .. 1 height

  // The factor for the screen as it is now.
  float CurrentScaleFactor() const;

  static void Register(TypeRegistry& types);
};

}  // namespace engine
