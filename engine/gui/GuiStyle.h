#pragma once
// Styles of the immediate-mode GUI: how a control's box and text look and how much room it takes.
//
// Sizes are GUI units (screen pixels). A control's rectangle is the box it was given or laid out
// in; `padding` is the room between that box and its text; `border` the part of its background
// image that does not stretch; `overflow` how far the background is drawn past the box (it takes no
// layout room); `margin` the room the automatic layout keeps around the box. A style is a value:
// copying one (`GuiStyle copy = skin.label;`) gives an independent style to change.

#include <string>
#include <string_view>

#include "engine/math/Color.h"
#include "engine/math/Rect.h"
#include "engine/ui/TextOptions.h"

namespace engine {

class TypeRegistry;

// Box offsets: four edge distances in whole GUI units.
struct RectOffset {
  int left = 0, right = 0, top = 0, bottom = 0;

  constexpr RectOffset() = default;
  constexpr RectOffset(int l, int r, int t, int b) : left(l), right(r), top(t), bottom(b) {}
  constexpr int horizontal() const { return left + right; }
  constexpr int vertical() const { return top + bottom; }
  // Grows `r` by the offsets (GUI space: y grows downwards) / shrinks it.
  constexpr Rect Add(Rect r) const {
    return {r.x - left, r.y - top, r.width + horizontal(), r.height + vertical()};
  }
  constexpr Rect Remove(Rect r) const {
    return {r.x + left, r.y + top, r.width - horizontal(), r.height - vertical()};
  }
  constexpr bool operator==(const RectOffset&) const = default;

  static void Register(TypeRegistry& types);  // GuiStyle.cpp
};

class GuiStyle {
 public:
  static constexpr int kDefaultFontSize = 28;  ///< the size a fontSize of 0 stands for

  std::string name;
  int fontSize = 0;  ///< 0: the font's default size
  FontStyle fontStyle = FontStyle::Normal;
  TextAnchor alignment = TextAnchor::UpperLeft;
  bool wordWrap = false;
  bool richText = true;
  Color textColor = Color::white();
  Color background = Color::clear();  ///< fill of the box; clear draws none
  RectOffset margin, border, padding, overflow;

  int resolvedFontSize() const { return fontSize > 0 ? fontSize : kDefaultFontSize; }
  // The room `text` takes in this style, padding included. Headless, the font's metrics are an
  // estimate: each character half the font size wide, lines 1.2 font sizes high.
  Vector2 CalcSize(std::string_view text) const;

  // A style as a record of settings assets (its offsets as RectOffset records).
  static void Register(TypeRegistry& types);
};

// The set of styles the GUI draws with unless told otherwise.
struct GuiSkin {
  GuiStyle label;
  GuiStyle button;
  GuiStyle box;

  static const GuiSkin& Default();
};

}  // namespace engine
