/*
 * Lays out runs of text in a box using a made-up font with fixed character widths, so that every
 * expected position can be worked out by hand. LayoutText gets the spans, a box from Box and the
 * Measure callback, and returns placed pieces with coordinates, a line count and a width. Lines
 * joins the pieces back into strings for the line-breaking cases, while the other tests read the
 * coordinates directly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/gl/TextLayout.h"

using namespace engine;
using namespace engine::gl;

namespace {

// Every character is 10 px wide in face 0 and 12 px in face 1 (bold), so widths show the faces.
float Measure(std::string_view text, int face) {
  return static_cast<float>(text.size()) * (face == 1 ? 12.f : 10.f);
}

// The text of each line, in order (pieces of a line joined).
std::vector<std::string> Lines(const TextLayout& layout) {
  // A change of y starts a new line; y begins at -1, above the box. An empty line has no piece and
  // so leaves no string: "ab\n\ncd" gives just "ab" and "cd".
  std::vector<std::string> lines;
  float y = -1.f;
  for (const PlacedText& p : layout.pieces) {
    if (lines.empty() || p.y != y) lines.emplace_back();
    y = p.y;
    lines.back() += p.text;
  }
  return lines;
}

// The box is 100 px high with 20 px lines.
TextBox Box(float width, bool wrap = true, TextAnchor alignment = TextAnchor::UpperLeft) {
  return {width, 100.f, 20.f, alignment, wrap};
}

TEST(TextLayout, BreaksAtSpacesAndNewlines) {
  struct Case {
    const char* what;
    std::vector<TextSpan> spans;
    float width;
    bool wrap;
    std::vector<std::string> lines;
  };
  // Worked widths: "aaa bbb" is 70 px, so it fits in 75 and exactly in 70, while "aaa bbb ccc"
  // needs 110. In the last case "xx ab" alone fills the 50 px, but the bold "cd" adds 24 to its
  // word, so the whole "abcd" (20 + 24 = 44 px) moves down.
  const Case cases[] = {
      {"wraps before the word that would pass the edge", {{"aaa bbb ccc"}}, 75.f, true, {"aaa bbb", "ccc"}},
      {"a word that fits exactly stays", {{"aaa bbb"}}, 70.f, true, {"aaa bbb"}},
      {"no wrap: one line", {{"aaa bbb ccc"}}, 30.f, false, {"aaa bbb ccc"}},
      {"newlines always break; leading spaces after one stay", {{"ab\n  cd"}}, 500.f, true, {"ab", "  cd"}},
      {"an empty line between two newlines", {{"ab\n\ncd"}}, 500.f, true, {"ab", "cd"}},
      {"a word longer than the box overflows on its own line",
       {{"a bbbbbbbbbb c"}},
       50.f,
       true,
       {"a", "bbbbbbbbbb", "c"}},
      {"a word across runs is not split", {{"xx ab", 0}, {"cd", 1}}, 50.f, true, {"xx", "abcd"}},
  };
  for (const Case& c : cases) {
    const TextLayout layout = LayoutText(c.spans, Box(c.width, c.wrap), Measure);
    EXPECT_EQ(Lines(layout), c.lines) << c.what;
  }
  const TextLayout blank = LayoutText({{"ab\n\ncd"}}, Box(500.f), Measure);
  // The empty line, which Lines cannot show, still counts and takes up height: the third line
  // starts at 2 x 20 = 40.
  EXPECT_EQ(blank.lineCount, 3);
  EXPECT_FLOAT_EQ(blank.pieces.back().y, 40.f);
  EXPECT_EQ(LayoutText({}, Box(100.f), Measure).lineCount, 0);
}

TEST(TextLayout, BoldRunsKeepTheirFaceAndWidthAcrossALine) {
  // "Level <b>12</b> done": the bold run is its own piece, placed after the regular one.
  const TextLayout layout = LayoutText({{"Level "}, {"12", 1}, {" done"}}, Box(500.f), Measure);
  ASSERT_EQ(layout.pieces.size(), 3u);
  EXPECT_EQ(layout.pieces[1].text, "12");
  EXPECT_EQ(layout.pieces[1].face, 1);
  // "Level " is 6 x 10 = 60 px with its space, the bold "12" adds 2 x 12 to reach 84, and " done"
  // adds 5 x 10 to reach 134. Spaces at the joins between runs must therefore keep their width.
  EXPECT_FLOAT_EQ(layout.pieces[1].x, 60.f);
  EXPECT_FLOAT_EQ(layout.pieces[2].x, 84.f);
  EXPECT_FLOAT_EQ(layout.width, 134.f);
}

TEST(TextLayout, AlignsLinesAndTheBlockInTheBox) {
  // Two lines ("abcd", "ef") in a 100 x 100 box with 20 px lines; trailing spaces do not count.
  struct Case {
    TextAnchor alignment;
    float firstX, secondX, topY;
  };
  const Case cases[] = {
      {TextAnchor::UpperLeft, 0.f, 0.f, 0.f},      {TextAnchor::UpperCenter, 30.f, 40.f, 0.f},
      {TextAnchor::MiddleRight, 60.f, 80.f, 30.f}, {TextAnchor::LowerCenter, 30.f, 40.f, 60.f},
      {TextAnchor::LowerRight, 60.f, 80.f, 60.f},
  };
  for (const Case& c : cases) {
    // The lines are 40 and 20 px wide and the block is 40 px high. Centring gives x = (100 - 40) /
    // 2 = 30 and (100 - 20) / 2 = 40, and right alignment 60 and 80. Vertically the middle is (100
    // - 40) / 2 = 30 and the bottom 60. Counting the two trailing spaces would put the first line
    // at 20 when centred.
    const TextLayout layout = LayoutText({{"abcd  \nef"}}, Box(100.f, true, c.alignment), Measure);
    ASSERT_EQ(layout.pieces.size(), 2u);
    EXPECT_FLOAT_EQ(layout.pieces[0].x, c.firstX) << static_cast<int>(c.alignment);
    EXPECT_FLOAT_EQ(layout.pieces[1].x, c.secondX) << static_cast<int>(c.alignment);
    EXPECT_FLOAT_EQ(layout.pieces[0].y, c.topY) << static_cast<int>(c.alignment);
    EXPECT_FLOAT_EQ(layout.pieces[1].y, c.topY + 20.f);
  }
}

}  // namespace
