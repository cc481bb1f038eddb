#pragma once
// TextLayout: places styled runs of text in a box — line breaks, word wrap and alignment — for the
// screen canvas's texts and the GUI's labels. It only measures through the function it is given,
// so it is independent of fonts and GL.
//
// Rules:
//   - "\n" ends a line. With `wrap`, a line also breaks before a word that would pass the box's
//     right edge, unless the word is the first on its line (a word longer than the box overflows).
//     A word may span several runs ("<b>Lev</b>el" is one word); breaks happen only at spaces.
//   - Spaces at a wrapped break are dropped, and trailing spaces do not count for alignment.
//   - Lines are `lineHeight` apart; the block of lines sits in the box by the vertical part of the
//     alignment and each line by the horizontal part. A block taller than the box overflows it
//     (upwards and downwards equally when centred).
// Coordinates are relative to the box's top-left corner, y down. Internal to the window layer.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/TextOptions.h"

namespace engine::gl {

struct TextSpan {
  std::string text;
  int face = 0;  ///< the caller's font face index (regular, bold, ...)
};

// A run of one face on one line; (x, y) is the top-left of its line box.
struct PlacedText {
  std::string text;
  int face = 0;
  float x = 0.f, y = 0.f, width = 0.f;
};

struct TextBox {
  float width = 0.f, height = 0.f;
  float lineHeight = 0.f;
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool wrap = false;
};

struct TextLayout {
  std::vector<PlacedText> pieces;
  int lineCount = 0;
  float width = 0.f;   ///< widest line, trailing spaces left out
  float height = 0.f;  ///< lineCount * lineHeight
};

using MeasureText = std::function<float(std::string_view text, int face)>;

TextLayout LayoutText(const std::vector<TextSpan>& spans, const TextBox& box, const MeasureText& measure);

}  // namespace engine::gl
