/*
 * Runs FitLetterbox over a table of window sizes, insets and aspects and compares the whole
 * rectangle, rounding included.
 */
#include <gtest/gtest.h>

#include "engine/core/Letterbox.h"

using namespace engine;

TEST(Letterbox, FitsTheAspectInsideTheSafeAreaCentred) {
  struct Case {
    const char* what;
    int width, height;
    Insets insets;
    float aspect;
    PixelRect expected;
  };
  // With insets 132 and 102 in a height of 2340, the safe height is 2106; 1920 fits, and y is 102
  // + (2106 - 1920) / 2 = 195, so y counts from the edge of the second inset. With 300 and 200
  // only 1840 is left, so the width becomes 1840 * 9 / 16 = 1035 and x is 22.5 cut to 22.
  const Case cases[] = {
      {"exact portrait", 1080, 1920, {}, kPortraitAspect, {0, 0, 1080, 1920}},
      {"landscape window: bars left and right", 1920, 1080, {}, kPortraitAspect, {656, 0, 608, 1080}},
      {"tall phone: bars top and bottom", 1080, 2340, {}, kPortraitAspect, {0, 210, 1080, 1920}},
      {"tall phone with a notch and a home bar", 1080, 2340, {132, 102, 0, 0}, kPortraitAspect, {0, 195, 1080, 1920}},
      {"notch that leaves less than the aspect's height", 1080, 2340, {300, 200, 0, 0}, kPortraitAspect,
       {22, 200, 1035, 1840}},
      {"side insets", 1000, 1000, {0, 0, 100, 300}, 1.f, {100, 200, 600, 600}},
      {"no aspect: the whole safe area", 1080, 2340, {132, 102, 0, 0}, 0.f, {0, 102, 1080, 2106}},
      {"insets larger than the window", 100, 100, {80, 80, 0, 0}, kPortraitAspect, {49, 80, 1, 1}},
      {"negative insets count as none", 90, 160, {-5, -5, -5, -5}, kPortraitAspect, {0, 0, 90, 160}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const PixelRect r = FitLetterbox(c.width, c.height, c.insets, c.aspect);
    EXPECT_EQ(r, c.expected) << r.x << "," << r.y << " " << r.width << "x" << r.height;
  }
}
