/*
 * Pins down the conventions of the maths types: rotation order, handedness, angle ranges,
 * tolerances and rectangle edges. Many rotations are compared by their effect on a vector or
 * through Quaternion::Approximately, because rounding rules out exact equality and q and -q stand
 * for the same rotation.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/Mathf.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Rect.h"

using namespace engine;

namespace {

// The bound is strict, and a NaN in either vector makes the result false.
bool Near(Vector3 a, Vector3 b, float eps = 1e-4f) { return Vector3::Distance(a, b) < eps; }

TEST(Quaternion, EulerConventionIsZThenXThenY) {
  const Vector3 v(0.3f, -1.2f, 2.f);
  for (Vector3 e : {Vector3(30, 45, 60), Vector3(-80, 10, 170), Vector3(0, 270, 0), Vector3(90, 0, 0)}) {
    Quaternion q = Quaternion::Euler(e);
    // The innermost product acts first: z about forward, then x about right, then y about up.
    Vector3 stepwise = Quaternion::AngleAxis(e.y, Vector3::up()) *
                       (Quaternion::AngleAxis(e.x, Vector3::right()) * (Quaternion::AngleAxis(e.z, Vector3::forward()) * v));
    EXPECT_TRUE(Near(q * v, stepwise)) << e;
  }
  EXPECT_TRUE(Near(Quaternion::Euler(0, 90, 0) * Vector3::forward(), Vector3::right()));
  EXPECT_TRUE(Near(Quaternion::Euler(90, 0, 0) * Vector3::forward(), Vector3::down()));
}

TEST(Quaternion, EulerAnglesRoundTripIntoZeroTo360) {
  for (Vector3 e : {Vector3(30, 45, 60), Vector3(-30, -45, -60), Vector3(89, 200, 359), Vector3(0, 0, 0),
                    Vector3(90, 30, 0), Vector3(-90, 30, 0)}) {
    Quaternion q = Quaternion::Euler(e);
    Vector3 back = q.eulerAngles();
    for (int i = 0; i < 3; ++i) {
      // The range is half open: 0 is allowed, 360 has to wrap to 0.
      EXPECT_GE(back[i], 0.f);
      EXPECT_LT(back[i], 360.f);
    }
    // Compares rotations, not angles: at x = 90 or -90 the y and z turns share an axis, so
    // different angles can describe the same rotation.
    EXPECT_TRUE(Quaternion::Approximately(Quaternion::Euler(back), q, 1e-4f)) << e << " -> " << back;
  }
  EXPECT_TRUE(Near(Quaternion::Euler(-30, 0, 0).eulerAngles(), Vector3(330, 0, 0), 1e-3f));
}

TEST(Quaternion, LookRotationInterpolationInverse) {
  // A zero vector has no direction to look in; identity is the agreed answer.
  EXPECT_EQ(Quaternion::LookRotation(Vector3::zero()), Quaternion::identity());
  Quaternion look = Quaternion::LookRotation(Vector3(1, 0, 1));
  EXPECT_TRUE(Near(look * Vector3::forward(), Vector3(1, 0, 1).normalized()));
  EXPECT_TRUE(Near(look * Vector3::up(), Vector3::up()));
  Quaternion down = Quaternion::LookRotation(Vector3::down());  // up parallel to forward still works
  EXPECT_TRUE(Near(down * Vector3::forward(), Vector3::down()));

  Quaternion a = Quaternion::Euler(0, 10, 0), b = Quaternion::Euler(0, 350, 0);
  // Shorter arc: halfway between 10 and -10 degrees is 0, not 180.
  EXPECT_TRUE(Quaternion::Approximately(Quaternion::Slerp(a, b, 0.5f), Quaternion::identity()));
  EXPECT_TRUE(Quaternion::Approximately(Quaternion::Lerp(a, b, 0.5f), Quaternion::identity()));
  // Negating all four components keeps the rotation but flips the sign of the dot product, so
  // Slerp must still find the shorter arc.
  Quaternion negB{-b.x, -b.y, -b.z, -b.w};
  EXPECT_TRUE(Quaternion::Approximately(Quaternion::Slerp(a, negB, 0.5f), Quaternion::identity()));
  EXPECT_TRUE(Quaternion::Approximately(Quaternion::Slerp(a, b, 2.f), b));  // clamped

  Quaternion q = Quaternion::Euler(20, 40, 60);
  EXPECT_TRUE(Quaternion::Approximately(q * q.inverse(), Quaternion::identity()));
  Vector3 v(1, 2, 3);
  // In a product the right-hand factor is applied first.
  EXPECT_TRUE(Near((a * q) * v, a * (q * v)));
  EXPECT_NEAR(Quaternion::Angle(Quaternion::identity(), Quaternion::Euler(0, 90, 0)), 90.f, 1e-3f);
}

TEST(Vector, NormalisingTinyVectorsGivesZero) {
  // A length of 0.000009 counts as zero while 0.00002 below is normalised, so the cut-off lies
  // between them.
  EXPECT_EQ(Vector3(0.000009f, 0, 0).normalized(), Vector3::zero());
  EXPECT_EQ(Vector2(0, 0.000009f).normalized(), Vector2::zero());
  EXPECT_TRUE(Near(Vector3(0.00002f, 0, 0).normalized(), Vector3::right()));
  EXPECT_EQ(Vector3::Cross(Vector3::right(), Vector3::up()), Vector3::forward());  // left-handed, y up
}

TEST(Mathf, ApproximatelyUsesRelativeAndTinyAbsoluteTolerance) {
  struct Case {
    float a, b;
    bool equal;
  };
  // The tolerance grows with the values: near 1 a gap of 5e-7 passes and 2e-6 does not, yet at
  // 1000 a gap of 5e-4 passes. Against 0 only the tiny absolute part is left, so 1e-44 passes and
  // 1e-30 fails.
  const Case cases[] = {
      {1.f, 1.f + 5e-7f, true},  {1.f, 1.f + 2e-6f, false}, {1000.f, 1000.0005f, true},
      {0.f, 0.f, true},          {0.f, 1e-44f, true},       {0.f, 1e-30f, false},
      {-1.f, -1.f - 5e-7f, true}, {1.f, -1.f, false},
  };
  for (const Case& c : cases) EXPECT_EQ(Mathf::Approximately(c.a, c.b), c.equal) << c.a << " vs " << c.b;
}

TEST(Rect, ContainsAndAccessors) {
  Rect r(10, 20, 30, 40);
  EXPECT_EQ(r.xMax(), 40.f);
  EXPECT_EQ(r.center(), Vector2(25, 40));
  EXPECT_TRUE(r.Contains({10, 20}));
  // The minimum edges belong to the rectangle, but x = 40 is xMax and is left out.
  EXPECT_FALSE(r.Contains({40, 30}));
  // A negative size extends backwards: this one spans 5 to 10 and 15 to 20, so (7, 17) is inside.
  EXPECT_TRUE(Rect(10, 20, -5, -5).Contains({7, 17}));
}

}  // namespace
