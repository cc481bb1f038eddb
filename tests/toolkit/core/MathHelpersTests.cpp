/*
 * Checks geometry and number helpers against hand-worked tables, reference formulas and replayed
 * random draws. The direction, ring, division and NaN tests are plain functions of their input and
 * run without a fixture. The jitter, rotation and camera tests use the engine fixture, because
 * they need scene objects or the shared random generator. Expected positions come from simple
 * setups, such as right-angle turns or a 90 degree field of view, so a failing number can be
 * recomputed by hand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "engine/core/Random.h"
#include "engine/core/Screen.h"
#include "support/EngineFixture.h"
#include "toolkit/core/CameraExtensions.h"
#include "toolkit/core/MathExtensions.h"
#include "toolkit/core/MathUtils.h"
#include "toolkit/core/Vector3Extensions.h"

using namespace engine;
using EngineExtensions::CameraExtensions;
using EngineExtensions::MathExtensions;
using EngineExtensions::MathUtils;
using EngineExtensions::Vector3Extensions;

namespace {

// Compares component by component, so the tolerance bounds the error on each axis and not the
// length of the difference. Both whole vectors are streamed into the message, since a single
// failing axis says little by itself.
void ExpectNear(Vector3 a, Vector3 b, float tolerance = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tolerance) << a << " vs " << b;
  EXPECT_NEAR(a.y, b.y, tolerance) << a << " vs " << b;
  EXPECT_NEAR(a.z, b.z, tolerance) << a << " vs " << b;
}

// Each row drives both helpers: LookAt must turn forward onto the very direction that GetDirection
// returns. The 3-4-5 triangle gives (0.6, 0.8, 0), and flattening drops y before normalizing,
// which leaves (1, 0, 0).
TEST(MathUtils, GetDirectionAndLookAt) {
  struct Case {
    Vector3 target, start;
    bool flatY;
    Vector3 direction;
  };
  const Case cases[] = {
      {{3.f, 4.f, 0.f}, {0.f, 0.f, 0.f}, false, {0.6f, 0.8f, 0.f}},
      {{3.f, 4.f, 0.f}, {0.f, 0.f, 0.f}, true, {1.f, 0.f, 0.f}},
      {{1.f, 1.f, 1.f}, {1.f, 1.f, 1.f}, false, {0.f, 0.f, 0.f}},        // same point
      {{2.f, 9.f, 2.f}, {2.f, 1.f, 2.f}, true, {0.f, 0.f, 0.f}},         // straight above, flattened
      {{0.f, 0.f, 0.000005f}, {0.f, 0.f, 0.f}, false, {0.f, 0.f, 0.f}},  // shorter than 0.00001
  };
  for (const Case& c : cases) {
    ExpectNear(MathUtils::GetDirection(c.target, c.start, c.flatY), c.direction);
    Quaternion look = MathUtils::LookAt(c.target, c.start, c.flatY);
    // With a zero direction there is nothing to look along, so the rotation must be exactly
    // identity. Rotating forward would give (0, 0, 1) and could not match the zero vector.
    if (c.direction == Vector3::zero())
      EXPECT_EQ(look, Quaternion::identity());
    else
      ExpectNear(look * Vector3::forward(), c.direction);
  }
}

// With 4 points, radius 1 and step 1 the circle has radius 2 and starts at -45 degrees: 2 *
// cos(-45°) = 1.414 and 2 * sin(-45°) = -1.414. Further points follow in steps of -90 degrees, so
// the order matters as well as the positions.
TEST(MathUtils, CircularPositionsExample) {
  const float r2 = std::sqrt(2.f);
  std::vector<Vector3> points = MathUtils::GetCircularPositions(Vector3::zero(), 4, 1.f, 1);
  ASSERT_EQ(points.size(), 4u);
  const Vector3 expected[] = {{r2, 0.f, -r2}, {-r2, 0.f, -r2}, {-r2, 0.f, r2}, {r2, 0.f, r2}};
  for (size_t i = 0; i < 4; ++i) ExpectNear(points[i], expected[i]);
}

TEST(MathUtils, CircularPositionsFormConcentricRings) {
  struct Case {
    Vector3 centre;
    int amount;
    float radius;
    int step;
  };
  const Case cases[] = {
      {{1.f, 2.f, 3.f}, 3, 1.5f, 2},  // 6 points at 6 from the centre
      {{0.f, -1.f, 0.f}, 5, 0.25f, 3},
      {{1.f, 2.f, 3.f}, 3, -1.5f, 2},  // a negative radius gives the same points
  };
  // The reference works in double and rebuilds the points from the rule: amount * step points,
  // evenly spaced clockwise in the x-z plane from -45 degrees, at 2 * step * |radius|. For 3, 1.5
  // and 2 that is 6 points, 60 degrees apart, at distance 6.
  for (const Case& c : cases) {
    std::vector<Vector3> points = MathUtils::GetCircularPositions(c.centre, c.amount, c.radius, c.step);
    const int total = c.amount * c.step;
    ASSERT_EQ(points.size(), static_cast<size_t>(total));
    const double big = 2.0 * c.step * std::fabs(c.radius);
    for (int k = 0; k < total; ++k) {
      double theta = -std::numbers::pi / 4 - k * 2 * std::numbers::pi / total;
      Vector3 ref(c.centre.x + static_cast<float>(big * std::cos(theta)), c.centre.y,
                  c.centre.z + static_cast<float>(big * std::sin(theta)));
      // The tolerance grows with the circle, as float rounding does; y is compared exactly because
      // it must be the centre's own value.
      ExpectNear(points[static_cast<size_t>(k)], ref, 1e-4f * static_cast<float>(big));
      EXPECT_EQ(points[static_cast<size_t>(k)].y, c.centre.y);
    }
  }
}

// A count or step of zero and a negative count give an empty list. A zero radius is still valid:
// it keeps the 3 points and puts them all on the centre.
TEST(MathUtils, CircularPositionsDegenerateInputs) {
  EXPECT_TRUE(MathUtils::GetCircularPositions(Vector3::zero(), 0, 1.f, 1).empty());
  EXPECT_TRUE(MathUtils::GetCircularPositions(Vector3::zero(), 4, 1.f, 0).empty());
  EXPECT_TRUE(MathUtils::GetCircularPositions(Vector3::zero(), -4, 1.f, 1).empty());
  std::vector<Vector3> still = MathUtils::GetCircularPositions({1.f, 2.f, 3.f}, 3, 0.f, 1);
  ASSERT_EQ(still.size(), 3u);
  for (Vector3 p : still) EXPECT_EQ(p, Vector3(1.f, 2.f, 3.f));
}

TEST(MathExtensions, SafeDivide) {
  EXPECT_EQ(MathExtensions::SafeDivide(1, 0), 0);
  EXPECT_EQ(MathExtensions::SafeDivide(1, 0, -1), -1);
  EXPECT_EQ(MathExtensions::SafeDivide(7, 2), 3);
  EXPECT_EQ(MathExtensions::SafeDivide(-7, 2), -3);  // toward zero
  EXPECT_EQ(MathExtensions::SafeDivide(7, -2), -3);
  // The true quotient is 2147483648, one more than an int can hold, and a plain division here is
  // undefined behaviour; the helper must answer the largest int.
  EXPECT_EQ(MathExtensions::SafeDivide(std::numeric_limits<int>::min(), -1), std::numeric_limits<int>::max());
  EXPECT_EQ(MathExtensions::SafeDivide(1.f, 0.f), 0.f);
  // Negative zero compares equal to zero, so the fallback is returned and not minus infinity.
  EXPECT_EQ(MathExtensions::SafeDivide(1.f, -0.f, 9.f), 9.f);
  EXPECT_EQ(MathExtensions::SafeDivide(-7.f, 2.f), -3.5f);
}

// NaN never equals itself, so a component left as NaN would fail these comparisons.
TEST(Vector3Extensions, NaNSafeKeepsInfinities) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  EXPECT_EQ(Vector3Extensions::GetNaNSafeVector3({nan, inf, -inf}), Vector3(0.f, inf, -inf));
  EXPECT_EQ(Vector3Extensions::GetNaNSafeVector3({1.f, nan, -2.f}), Vector3(1.f, 0.f, -2.f));
}

class Vector3ExtensionsTest : public testsupport::EngineTest {};

// Seeding twice with 99 replays the same sequence: the first pass records the draws by hand, the
// second lets JitterVector consume them. If the axes were drawn in another order, or y skipped its
// draw for being zero, rz would no longer match.
TEST_F(Vector3ExtensionsTest, JitterIsRelativeAndDrawsXThenYThenZ) {
  Random::InitState(99);
  const float rx = Random::Range(-0.1f, 0.1f);
  Random::Range(-0.2f, 0.2f);  // y's draw, spent on a zero component
  const float rz = Random::Range(-0.3f, 0.3f);
  Random::InitState(99);
  Vector3 v = Vector3Extensions::JitterVector({10.f, 0.f, -4.f}, 0.1f, 0.2f, 0.3f);
  EXPECT_FLOAT_EQ(v.x, 10.f + rx * 10.f);
  EXPECT_EQ(v.y, 0.f);  // a zero component stays zero
  EXPECT_FLOAT_EQ(v.z, -4.f + rz * -4.f);

  // The omitted y and z amounts count as zero, so those components stay exactly 10 while x moves
  // by at most 10 percent. The draw count stays at three per call, 200 * 3 = 600.
  Random::ResetStats();
  for (int i = 0; i < 200; ++i) {
    Vector3 j = Vector3Extensions::JitterVector({10.f, 10.f, 10.f}, 0.1f);
    EXPECT_GE(j.x, 9.f);
    EXPECT_LE(j.x, 11.f);
    EXPECT_EQ(j.y, 10.f);
    EXPECT_EQ(j.z, 10.f);
  }
  EXPECT_EQ(Random::Stats().floatDraws, 600u);  // three draws each, zero jitter included
}

// Parent and child each turn 90 degrees about y, so the child's world rotation is 180 degrees and
// forward becomes (0, 0, -1). The child's position of 5 and scale of 3 are there to show that
// neither enters the result.
TEST_F(Vector3ExtensionsTest, LocalAndWorldRotateOnlyByTheWorldRotation) {
  SceneObject& parent = SceneObject::Create("P");
  parent.transform().SetRotation(Quaternion::Euler(0.f, 90.f, 0.f));
  SceneObject& child = SceneObject::Create("C", &parent.transform());
  child.transform().SetLocalRotation(Quaternion::Euler(0.f, 90.f, 0.f));
  child.transform().SetLocalPosition({5.f, 5.f, 5.f});
  child.transform().SetLocalScale({3.f, 3.f, 3.f});
  ExpectNear(Vector3Extensions::LocalToWorld({0.f, 0.f, 1.f}, child.transform()), {0.f, 0.f, -1.f});
  ExpectNear(Vector3Extensions::WorldToLocal({0.f, 0.f, -1.f}, child.transform()), {0.f, 0.f, 1.f});
  ExpectNear(Vector3Extensions::LocalToWorld({1.f, 2.f, 0.f}, parent.transform()), {0.f, 2.f, -1.f});
}

class CameraExtensionsTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // A 1000 by 2000 screen has an aspect of 0.5. With 90 degrees of vertical view, the half
    // height at distance d is d and the half width d / 2, which makes the expected points easy to
    // derive.
    Screen::SetSize(1000, 2000);
    camera_ = &SceneObject::Create("Cam").AddComponent<Camera>();
    camera_->fieldOfView = 90.f;
    camera_->transform().SetPosition({0.f, 0.f, -10.f});
  }
  // The screen size is set through static calls and is not part of the fixture, so it is put back
  // by hand for the tests that follow.
  void TearDown() override {
    Screen::SetSize(1080, 1920);
    EngineTest::TearDown();
  }
  Camera* camera_ = nullptr;
};

// From z = -10 the top right corner meets z = 0 at distance 10, hence (5, 10, 0). A plane at z =
// -20 lies 10 behind the camera, so the line is followed backwards and both signs flip. A normal
// of length 3 pointing the other way must not shift the hit.
TEST_F(CameraExtensionsTest, ScreenPointsOnPlanes) {
  struct Case {
    const char* what;
    Vector3 screen;
    Vector3 normal, point;
    Vector3 expected;
  };
  const Case cases[] = {
      {"centre on z = 0", {500.f, 1000.f}, {0.f, 0.f, 1.f}, {0.f, 0.f, 0.f}, {0.f, 0.f, 0.f}},
      {"corner on z = 0", {1000.f, 2000.f}, {0.f, 0.f, 1.f}, {0.f, 0.f, 0.f}, {5.f, 10.f, 0.f}},
      {"behind the camera", {1000.f, 2000.f}, {0.f, 0.f, 1.f}, {0.f, 0.f, -20.f}, {-5.f, -10.f, -20.f}},
      {"tilted normal, not unit", {500.f, 1000.f}, {0.f, 0.f, -3.f}, {0.f, 0.f, 4.f}, {0.f, 0.f, 4.f}},
      // The centre ray runs along z, parallel to a floor: the answer is the ray's own origin.
      {"parallel", {500.f, 1000.f}, {0.f, 1.f, 0.f}, {0.f, -1.f, 0.f}, {0.f, 0.f, -9.7f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectNear(CameraExtensions::GetWorldPositionOnPlane(*camera_, c.screen, c.normal, c.point), c.expected);
  }
  // This overload takes just a z value for the plane. At z = 10 the distance is 20 and the half
  // width 10, so the left edge at mid height lands on x = -10.
  ExpectNear(CameraExtensions::GetWorldPositionOnPlane(*camera_, {1000.f, 2000.f}, 0.f), {5.f, 10.f, 0.f});
  ExpectNear(CameraExtensions::GetWorldPositionOnPlane(*camera_, {0.f, 1000.f}, 10.f), {-10.f, 0.f, 10.f});
}

}  // namespace
