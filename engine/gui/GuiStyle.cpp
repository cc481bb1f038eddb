/*
 * Measures text for the GUI's automatic layout, builds the built-in skin and describes styles to
 * the type registry. The measurement is arithmetic on the style's own numbers and reads no font,
 * so equal text and style give equal sizes. The default skin is one shared constant, and changes
 * belong on a copy.
 */
#include "engine/gui/GuiStyle.h"

#include "engine/data/TypeRegistry.h"

#include <algorithm>

namespace engine {

// Width comes from the longest line and height from the line count. With the default size 28 and
// the skin's button padding, "Play" takes 4 * 28 * 0.5 + 12 = 68 by 28 * 1.2 + 6 = 39.6. Word wrap
// plays no part: only '\n' starts a line.
Vector2 GuiStyle::CalcSize(std::string_view text) const {
  const float size = static_cast<float>(resolvedFontSize());
  // Lines start at 1, so empty text still takes one line's height, and a trailing '\n' adds
  // another.
  size_t longest = 0, current = 0, lines = 1;
  for (char ch : text) {
    if (ch == '\n') {
      longest = std::max(longest, current);
      current = 0;
      ++lines;
    } else if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) {  // count code points, not bytes
      ++current;
    }
  }
  // The last line has no '\n' to close it, so it is compared here.
  longest = std::max(longest, current);
  return {static_cast<float>(longest) * size * 0.5f + static_cast<float>(padding.horizontal()),
          static_cast<float>(lines) * size * 1.2f + static_cast<float>(padding.vertical())};
}

const GuiSkin& GuiSkin::Default() {
  // Built once, on the first call; later calls return the same object.
  static const GuiSkin skin = [] {
    GuiSkin s;
    s.label.name = "label";
    s.label.margin = {4, 4, 4, 4};
    // Offsets are given as left, right, top, bottom: here 2 at the sides, 3 above and below.
    s.label.padding = {2, 2, 3, 3};
    s.label.wordWrap = true;
    s.label.textColor = Color(0.9f, 0.9f, 0.9f, 1.f);

    s.button.name = "button";
    s.button.margin = {4, 4, 4, 4};
    s.button.padding = {6, 6, 3, 3};
    s.button.border = {6, 6, 6, 6};
    s.button.alignment = TextAnchor::MiddleCenter;
    s.button.background = Color(0.25f, 0.25f, 0.25f, 1.f);

    s.box.name = "box";
    s.box.margin = {4, 4, 4, 4};
    s.box.padding = {4, 4, 4, 4};
    s.box.border = {6, 6, 6, 6};
    s.box.alignment = TextAnchor::UpperCenter;
    s.box.background = Color(0.f, 0.f, 0.f, 0.5f);
    return s;
  }();
  return skin;
}

// ---- registration ---------------------------------------------------------------------------------

void RectOffset::Register(TypeRegistry& types) {
  types.Type<RectOffset>("RectOffset")
      .Field("left", &RectOffset::left)
      .Field("right", &RectOffset::right)
      .Field("top", &RectOffset::top)
      .Field("bottom", &RectOffset::bottom);
}

void GuiStyle::Register(TypeRegistry& types) {
  RegisterTextOptions(types);
  RectOffset::Register(types);
  types.Type<GuiStyle>("GuiStyle")
      .Field("name", &GuiStyle::name)
      .Field("fontSize", &GuiStyle::fontSize)
      .Field("fontStyle", &GuiStyle::fontStyle)
      .Field("alignment", &GuiStyle::alignment)
      .Field("wordWrap", &GuiStyle::wordWrap)
      .Field("richText", &GuiStyle::richText)
      .Field("textColor", &GuiStyle::textColor)
      .Field("background", &GuiStyle::background)
      .Field("margin", &GuiStyle::margin)
      .Field("border", &GuiStyle::border)
      .Field("padding", &GuiStyle::padding)
      .Field("overflow", &GuiStyle::overflow);
}

}  // namespace engine
