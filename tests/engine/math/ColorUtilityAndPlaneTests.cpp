/*
 * Checks the reading and writing of HTML colour text and the distance queries of a plane, using
 * tables of cases run in loops. The loops stream the current case into their assertions, so a
 * failure names the entry behind it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/math/ColorUtility.h"
#include "engine/math/Plane.h"
#include "engine/math/Ray.h"

using namespace engine;

namespace {

TEST(ColorUtility, ParsesHexFormsAndNames) {
  struct Case {
    const char* text;
    Color expected;
  };
  const Case cases[] = {
      {"#FF8000", {1.f, 128.f / 255.f, 0.f, 1.f}},
      {"#ff8000", {1.f, 128.f / 255.f, 0.f, 1.f}},
      {"#F80", {1.f, 136.f / 255.f, 0.f, 1.f}},  // each digit doubled
      {"#F808", {1.f, 136.f / 255.f, 0.f, 136.f / 255.f}},
      {"#FF800080", {1.f, 128.f / 255.f, 0.f, 128.f / 255.f}},
      {"#00000000", {0.f, 0.f, 0.f, 0.f}},
      {"red", {1.f, 0.f, 0.f, 1.f}},
      {"Orange", {1.f, 165.f / 255.f, 0.f, 1.f}},
      {"YELLOW", {1.f, 1.f, 0.f, 1.f}},  // the HTML yellow, not Color::yellow()
      {"grey", {128.f / 255.f, 128.f / 255.f, 128.f / 255.f, 1.f}},
      {"fuchsia", {1.f, 0.f, 1.f, 1.f}},
  };
  for (const Case& c : cases) {
    Color got;
    ASSERT_TRUE(ColorUtility::TryParseHtmlString(c.text, got)) << c.text;
    EXPECT_EQ(got, c.expected) << c.text;
  }
}

TEST(ColorUtility, RefusesOtherTextsAndLeavesTheColour) {
  // The accepted forms have 3, 4, 6 or 8 digits; here the counts 0, 2, 5, 7 and 10 fail, as do a
  // missing #, a non-hex digit, blanks and extra letters.
  const char* bad[] = {"",        "#",        "FF8000", "#FF",  "#FFFFF",  "#FF80000",
                       "#GG0000", "#FF8000 ", " red",   "#red", "reddish", "#FF80008000"};
  for (const char* text : bad) {
    // Distinct starting values, so that any write to the output by a failed parse shows up.
    Color kept(0.1f, 0.2f, 0.3f, 0.4f);
    EXPECT_FALSE(ColorUtility::TryParseHtmlString(text, kept)) << '"' << text << '"';
    EXPECT_EQ(kept, Color(0.1f, 0.2f, 0.3f, 0.4f)) << text;
  }
}

TEST(ColorUtility, HexTextRoundsHalvesToEvenAndLimits) {
  const float twoAndHalf = 2.5f / 255.f, halfStep = 0.5f / 255.f;
  // Guards the premise of the table: the products must land exactly on the halves, or the rounding
  // cases would prove nothing.
  ASSERT_EQ(twoAndHalf * 255.f, 2.5f);
  ASSERT_EQ(halfStep * 255.f, 0.5f);
  struct Case {
    Color color;
    const char* rgb;
  };
  // Out-of-range channels are limited, 2 to FF and -1 to 00, and NaN becomes 00.
  const Case cases[] = {
      {{1.f, 0.5f, 0.f}, "FF8000"},             // 127.5 -> 128
      {{twoAndHalf, halfStep, 0.f}, "020000"},  // 2.5 -> 2, 0.5 -> 0
      {{2.f, -1.f, std::numeric_limits<float>::quiet_NaN()}, "FF0000"},
      {{0.0627451f, 0.749019f, 1.f, 0.f}, "10BFFF"},  // alpha has no say
  };
  for (const Case& c : cases) EXPECT_EQ(ColorUtility::ToHtmlStringRGB(c.color), c.rgb) << c.color;
  EXPECT_EQ(ColorUtility::ToHtmlStringRGBA({1.f, 0.5f, 0.f, 0.5f}), "FF800080");
}

TEST(Plane, RaycastAnswersTheLineDistanceAndWhetherItIsAhead) {
  // The distance is minus the dot product of unit normal and point: -(1 * 5) = -5.
  const Plane plane(Vector3(0.f, 0.f, 2.f), Vector3(0.f, 0.f, 5.f));  // z = 5, normal made unit
  EXPECT_EQ(plane.normal, Vector3::forward());
  EXPECT_FLOAT_EQ(plane.distance, -5.f);
  struct Case {
    Ray ray;
    bool hit;
    float enter;
  };
  // Direction (0, 3, 4) has length 5 and becomes (0, 0.6, 0.8), so reaching z = 5 takes 5 / 0.8 =
  // 6.25.
  const Case cases[] = {
      {Ray({0.f, 0.f, 0.f}, {0.f, 0.f, 1.f}), true, 5.f},
      {Ray({0.f, 0.f, 0.f}, {0.f, 0.f, -1.f}), false, -5.f},  // behind: negative distance
      {Ray({0.f, 0.f, 0.f}, {0.f, 3.f, 4.f}), true, 6.25f},   // direction normalised
      {Ray({1.f, 2.f, 3.f}, {1.f, 0.f, 0.f}), false, 0.f},    // parallel
  };
  for (const Case& c : cases) {
    // Starts at 99 so that the parallel case proves that Raycast itself writes the 0.
    float enter = 99.f;
    EXPECT_EQ(plane.Raycast(c.ray, enter), c.hit) << c.ray;
    EXPECT_FLOAT_EQ(enter, c.enter) << c.ray;
  }
  EXPECT_FLOAT_EQ(plane.GetDistanceToPoint({7.f, 7.f, 8.f}), 3.f);
  EXPECT_EQ(plane.ClosestPointOnPlane({7.f, 7.f, 8.f}), Vector3(7.f, 7.f, 5.f));
}

}  // namespace
