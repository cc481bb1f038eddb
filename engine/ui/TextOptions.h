#pragma once
// How a text sits in its box and which face it uses; shared by screen texts and GUI styles.

#include <cstdint>

namespace engine {

enum class TextAnchor : uint8_t {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight,
};

enum class FontStyle : uint8_t { Normal, Bold, Italic, BoldAndItalic };

class TypeRegistry;
// Registers TextAnchor and FontStyle (Text.cpp).
void RegisterTextOptions(TypeRegistry& types);

}  // namespace engine
