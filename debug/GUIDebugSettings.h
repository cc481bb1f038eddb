#pragma once
// The look of the on-screen value debugger: the settings asset "GUIDebugSettings" (a record asset,
// assets/GUIDebugSettings.json) with the size of a row's label boxes and the rows' text style.
//
// A fresh record holds the defaults below. An offset the asset leaves out is zero on every edge
// (no margin, border, padding or overflow), which is what the row style then uses.

#include <cstdint>

#include "engine/gui/GuiStyle.h"

namespace engine {
class TypeRegistry;
}

namespace EngineExtensions {

// Text style of the debugger's rows, applied over the skin's label style.
struct GUIStyleSettings {
  int32_t fontSize = 24;  ///< GUI units; the editor keeps it at 0 or above (0: the font's default)
  engine::RectOffset border;
  engine::RectOffset padding;
  engine::RectOffset margin;
  engine::RectOffset overflow;

  static void Register(engine::TypeRegistry& types);
};

struct GUIDebugSettings {
  float guiItemHeight = 72.f;  ///< GUI units: height of each label box of a row
  float guiItemWidth = 144.f;  ///< GUI units: width of each label box of a row
  GUIStyleSettings guiStyle;

  static void Register(engine::TypeRegistry& types);
};

}  // namespace EngineExtensions
