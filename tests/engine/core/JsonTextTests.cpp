/*
 * Holds the hand-written JSON appenders to what nlohmann::json dumps for the same value, and
 * checks IsUtf8 against a table of well-formed and malformed strings. Non-finite numbers are
 * checked against the literal null.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/JsonText.h"

namespace {

// The hand-written text must be the library's own, byte for byte: the files it makes are read back
// by the library and compared by people.
TEST(JsonTextTest, StringsAreTheLibrarysReplacingDump) {
  const struct {
    std::string text;
    bool utf8;
  } cases[] = {{"", true},
               {"Level", true},
               {"quote \" backslash \\ slash /", true},
               {"tab\t nl\n cr\r bs\b ff\f bell\x07 unit\x1f del\x7f", true},
               {"\u00e9\u4e2d\U0001F600", true},
               {"stray \x80 continuation", false},
               {"cut \xe4\xb8", false},
               {"overlong \xc0\xaf", false},
               {"surrogate \xed\xa0\x80", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(engine::IsUtf8(c.text), c.utf8);
    // Starting from a bracket shows that the text is appended and what the buffer already held is
    // kept.
    std::string out = "[";
    engine::AppendJsonString(out, c.text);
    // The library's default handler throws on malformed UTF-8, so the replacing one is needed for
    // the last four cases; indent -1 gives compact text and false leaves non-ASCII characters
    // unescaped.
    const auto replace = nlohmann::json::error_handler_t::replace;
    EXPECT_EQ(out, "[" + nlohmann::json(c.text).dump(-1, ' ', false, replace));
  }
}

TEST(JsonTextTest, NumbersAreTheLibrarysShortestFormAndNullWhenNotFinite) {
  for (const double value : {0.0, -0.0, 1.5, 0.1, 1e20, -3e-7, 123456789.0}) {
    std::string out;
    engine::AppendJsonNumber(out, value);
    EXPECT_EQ(out, nlohmann::json(value).dump()) << value;
  }
  for (const double value : {std::numeric_limits<double>::infinity(), std::nan("")}) {
    std::string out;
    engine::AppendJsonNumber(out, value);
    EXPECT_EQ(out, "null");
  }
}

}  // namespace
