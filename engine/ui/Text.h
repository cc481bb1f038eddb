#pragma once
// Text: a screen text of the canvas, drawn in its RectTransform's box.
//
// With `richText` on, "<b>" ... "</b>" marks a bold run; runs nest, and a tag without its partner is
// shown as written. Other text between angle brackets is shown as written. Runs() gives what the
// renderer draws; PlainText() the visible characters without tags.

#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Color.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/TextOptions.h"

namespace engine {

class TypeRegistry;

struct TextRun {
  std::string text;
  bool bold = false;
  bool operator==(const TextRun&) const = default;
};

class Text : public Graphic {
 public:
  std::string text;
  int fontSize = 36;  ///< canvas units
  Color color{0.196f, 0.196f, 0.196f, 1.f};
  TextAnchor alignment = TextAnchor::UpperLeft;
  FontStyle fontStyle = FontStyle::Normal;  ///< of the whole text; bold runs add to it
  bool richText = true;
  bool raycastTarget = true;

  // Copied into the kept text: a text no longer than its room costs no heap.
  void SetText(std::string_view value) { text.assign(value.data(), value.size()); }
  Color GetColor() const override { return color; }
  void SetColor(Color c) override { color = c; }
  bool IsRaycastTarget() const override { return raycastTarget; }

  std::vector<TextRun> Runs() const;
  std::string PlainText() const;

  // Splits `text` into runs of equal boldness; adjacent runs always differ, and empty runs are left out.
  static std::vector<TextRun> ParseRichText(std::string_view text);

  static void Register(TypeRegistry& types);
};

}  // namespace engine
