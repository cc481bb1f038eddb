/*
 * Hands the text to the engine's HTML colour parser and returns its result, with the colour
 * written through the reference.
 */
#include "toolkit/core/ColorExtensions.h"

#include "engine/math/ColorUtility.h"

namespace EngineExtensions {

bool ColorExtensions::TryGetColor(const engine::Component& /*cp*/, std::string_view hex,
                                  engine::Color& color) {
  return engine::ColorUtility::TryParseHtmlString(hex, color);
}

}  // namespace EngineExtensions
