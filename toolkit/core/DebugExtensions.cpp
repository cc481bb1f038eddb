/*
 * Wraps a message in a rich-text colour tag and writes it as an information line.
 */
#include "toolkit/core/DebugExtensions.h"

#include "engine/core/Log.h"
#include "engine/math/ColorUtility.h"

namespace EngineExtensions {

std::string DebugExtensions::ColoredText(std::string_view message, engine::Color color) {
  std::string line = "<color=#" + engine::ColorUtility::ToHtmlStringRGB(color) + ">";
  // The message goes in verbatim, so tags inside it stay in the line.
  line.append(message);
  line.append("</color>");
  return line;
}

void DebugExtensions::Log(std::string_view message, engine::Color color) {
  engine::Log::Info(ColoredText(message, color));
}

}  // namespace EngineExtensions
