/*
 * Describes the two settings records to the type registry, giving each field the name it is stored
 * under and the hints the editor uses. The style record is nested in the settings record, and
 * registering the outer one registers both.
 */
#include "debug/GUIDebugSettings.h"

#include <limits>

#include "engine/data/TypeRegistry.h"

namespace EngineExtensions {

void GUIStyleSettings::Register(engine::TypeRegistry& types) {
  types.Type<GUIStyleSettings>("GUIStyleSettings")
      .Field("fontSize", &GUIStyleSettings::fontSize,
             engine::attr::Clamp(0.f, static_cast<float>(std::numeric_limits<int32_t>::max())))
      .Field("border", &GUIStyleSettings::border)
      .Field("padding", &GUIStyleSettings::padding)
      .Field("margin", &GUIStyleSettings::margin)
      .Field("overflow", &GUIStyleSettings::overflow);
}

void GUIDebugSettings::Register(engine::TypeRegistry& types) {
  // The guiStyle field below is of this type, so its description is registered first.
  GUIStyleSettings::Register(types);
  types.Type<GUIDebugSettings>("GUIDebugSettings")
      .Field("guiItemHeight", &GUIDebugSettings::guiItemHeight, engine::attr::Header("GUI Visuals"))
      .Field("guiItemWidth", &GUIDebugSettings::guiItemWidth)
      .Field("guiStyle", &GUIDebugSettings::guiStyle, engine::attr::Header("GUI Style"));
}

}  // namespace EngineExtensions
