/*
 * Checks how rich text is cut into bold and plain runs, and how the richText flag changes the
 * plain text a Text reports. One parameterised test compares ParseRichText with a table of
 * expected runs; a separate test reads PlainText with the flag on and then off.
 */
#include <gtest/gtest.h>

#include "engine/ui/Text.h"

using namespace engine;

namespace {

struct RichCase {
  const char* source;
  std::vector<TextRun> runs;
};
void PrintTo(const RichCase& c, std::ostream* os) { *os << '"' << c.source << '"'; }

class RichText : public ::testing::TestWithParam<RichCase> {};

TEST_P(RichText, BoldTagsSplitRuns) { EXPECT_EQ(Text::ParseRichText(GetParam().source), GetParam().runs); }

// Only paired b tags are markup. Nested pairs merge into one bold run, while an unmatched tag
// stays as literal text.
INSTANTIATE_TEST_SUITE_P(
    Cases, RichText,
    ::testing::Values(
        RichCase{"", {}},
        RichCase{"plain", {{"plain", false}}},
        RichCase{"Toggle Gizmos Visibility to <b>On</b>", {{"Toggle Gizmos Visibility to ", false}, {"On", true}}},
        RichCase{"<b>all</b>", {{"all", true}}},
        RichCase{"a<b>b</b>c<b>d</b>", {{"a", false}, {"b", true}, {"c", false}, {"d", true}}},
        RichCase{"<b>x<b>y</b>z</b>", {{"xyz", true}}},
        RichCase{"<b></b>", {}},
        RichCase{"open <b>only", {{"open <b>only", false}}},
        RichCase{"close</b> only", {{"close</b> only", false}}},
        RichCase{"<b>a</b></b>", {{"a", true}, {"</b>", false}}},
        RichCase{"<i>kept</i>", {{"<i>kept</i>", false}}}));

TEST(TextTest, RichTextOffShowsTagsAsWritten) {
  Text t;
  t.text = "Last Action\n<b>Off</b>";
  EXPECT_EQ(t.PlainText(), "Last Action\nOff");
  // The same object is read again, so PlainText must follow the flag as it stands at the call.
  t.richText = false;
  EXPECT_EQ(t.PlainText(), "Last Action\n<b>Off</b>");
}

}  // namespace
