#pragma once
// Coloured information lines in the engine's log, in the rich-text form
//     <color=#RRGGBB>message</color>
// RRGGBB are upper-case hexadecimal digits of the colour (alpha ignored), each channel × 255
// rounded to the nearest integer with halves to even and limited to 0..255, so (1, 0.5, 0) gives
// FF8000. A log that renders rich text shows the message in that colour.
//
// Three forms, all alike: on an engine object, on any other value, and on the log itself (no
// anchor). The anchor is not used. Safe from any thread, as the log is.

#include <string>
#include <string_view>
#include <type_traits>

#include "engine/math/Color.h"
#include "engine/scene/Object.h"

namespace EngineExtensions {

class DebugExtensions {
 public:
  DebugExtensions() = delete;

  static void Log(const engine::Object& c, std::string_view message, engine::Color color) {
    (void)c;
    Log(message, color);
  }
  template <class T>
  requires(!std::is_base_of_v<engine::Object, T>) static void Log(const T& c, std::string_view message,
                                                                  engine::Color color) {
    (void)c;
    Log(message, color);
  }
  static void Log(std::string_view message, engine::Color color);

  // The line that Log writes.
  static std::string ColoredText(std::string_view message, engine::Color color);
};

}  // namespace EngineExtensions
