/*
 * Breaks styled text into lines and places the pieces in a box. Tokenise cuts the spans into
 * measured words, spaces and newlines; LayoutText gathers these into lines, wrapping whole words,
 * and then turns each line into aligned pieces. Lines point into the token vector and tokens view
 * the caller's strings, so neither may change while a layout is being built.
 */
#include "engine/gl/TextLayout.h"

#include <algorithm>

namespace engine::gl {

namespace {

enum class TokenKind { Word, Space, Newline };

struct Token {
  TokenKind kind;
  std::string_view text;
  int face;
  float width = 0.f;
};

std::vector<Token> Tokenise(const std::vector<TextSpan>& spans, const MeasureText& measure) {
  std::vector<Token> tokens;
  for (const TextSpan& span : spans) {
    std::string_view s = span.text;
    size_t i = 0;
    while (i < s.size()) {
      if (s[i] == '\n') {
        tokens.push_back({TokenKind::Newline, s.substr(i, 1), span.face});
        ++i;
        continue;
      }
      const bool space = s[i] == ' ';
      size_t j = i;
      while (j < s.size() && s[j] != '\n' && (s[j] == ' ') == space) ++j;
      Token t{space ? TokenKind::Space : TokenKind::Word, s.substr(i, j - i), span.face};
      t.width = measure(t.text, t.face);
      tokens.push_back(t);
      i = j;
    }
  }
  return tokens;
}

struct Line {
  std::vector<const Token*> tokens;
  // Kept apart from the full width so that trailing spaces count when the next word is tested for
  // fit, but not when the line is aligned.
  float width = 0.f;  // up to the last word
  float full = 0.f;   // including trailing spaces
};

}  // namespace

TextLayout LayoutText(const std::vector<TextSpan>& spans, const TextBox& box, const MeasureText& measure) {
  const std::vector<Token> tokens = Tokenise(spans, measure);
  TextLayout out;
  // Empty text has no lines at all, whereas a lone "\n" has two.
  if (tokens.empty()) return out;

  std::vector<Line> lines(1);
  for (size_t i = 0; i < tokens.size();) {
    const Token& t = tokens[i];
    if (t.kind == TokenKind::Newline) {
      lines.emplace_back();
      ++i;
      continue;
    }
    // The spaces before the next word, and the word (consecutive word tokens, maybe several runs).
    size_t j = i;
    float spaces = 0.f;
    while (j < tokens.size() && tokens[j].kind == TokenKind::Space) spaces += tokens[j++].width;
    size_t k = j;
    float word = 0.f;
    while (k < tokens.size() && tokens[k].kind == TokenKind::Word) word += tokens[k++].width;

    Line* line = &lines.back();
    const bool hasWord = k > j;
    // In a box 100 wide, a line at 70 followed by spaces of 5 and a word of 30 reaches 105 and
    // breaks; a word of 25 ends exactly at 100 and stays.
    if (box.wrap && hasWord && !line->tokens.empty() && line->full + spaces + word > box.width) {
      lines.emplace_back();
      line = &lines.back();
      i = j;  // the spaces go with the break
    }
    for (; i < k; ++i) {
      line->tokens.push_back(&tokens[i]);
      line->full += tokens[i].width;
      if (tokens[i].kind == TokenKind::Word) line->width = line->full;
    }
  }

  out.lineCount = static_cast<int>(lines.size());
  out.height = box.lineHeight * static_cast<float>(lines.size());
  for (const Line& line : lines) out.width = std::max(out.width, line.width);

  const int anchor = static_cast<int>(box.alignment);
  // Anchor 5, for example, gives column 2 and row 1: right-aligned, vertically centred.
  const int column = anchor % 3, row = anchor / 3;  // TextAnchor runs upper-left .. lower-right
  float y = row == 0 ? 0.f : (row == 1 ? (box.height - out.height) * 0.5f : box.height - out.height);
  for (const Line& line : lines) {
    float x = column == 0 ? 0.f : (column == 1 ? (box.width - line.width) * 0.5f : box.width - line.width);
    const size_t firstPiece = out.pieces.size();
    for (const Token* t : line.tokens) {
      // Neighbouring tokens of one face merge into a single piece. The firstPiece test stops a
      // line from extending the last piece of the line above.
      if (out.pieces.size() > firstPiece && out.pieces.back().face == t->face) {
        out.pieces.back().text.append(t->text);
        out.pieces.back().width += t->width;
      } else {
        out.pieces.push_back({std::string(t->text), t->face, x, y, t->width});
      }
      x += t->width;
    }
    y += box.lineHeight;
  }
  return out;
}

}  // namespace engine::gl
