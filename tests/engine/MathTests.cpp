/*
 * Checks that Euler angles turned into a quaternion survive the round trip.
 */
#include <gtest/gtest.h>

#include "engine/math/Quaternion.h"

using namespace engine;

TEST(Quaternion, EulerRoundTrip) {
  Quaternion q = Quaternion::Euler(30, 45, 60);
  EXPECT_TRUE(Quaternion::Approximately(Quaternion::Euler(q.eulerAngles()), q));
}
