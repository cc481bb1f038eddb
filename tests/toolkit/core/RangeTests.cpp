/*
 * Checks the range types for int, float and vectors: reading a value by time, drawing a random
 * one, clamping and testing membership. Time-based reads, clamps and tests are pure and run
 * without a fixture, while the random draws use the engine fixture and reseed the shared generator
 * where exact values matter. The vector types are expected to act component by component, so one
 * component can decide a membership test. A last test goes through the common base class.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "engine/core/Random.h"
#include "support/EngineFixture.h"
#include "toolkit/core/Ranges.h"

using namespace engine;
using namespace EngineExtensions;

namespace {

// R must be named by the caller, while T is deduced from both ends, so the two arguments need the
// same type. The ends are stored as given and not sorted, which lets the tests build reversed
// ranges.
template <class R, class T>
R Make(T min, T max) {
  R r;
  r.min = min;
  r.max = max;
  return r;
}

TEST(Ranges, GetByTimeClampsTimeAndTruncatesInts) {
  const IntRange ints = Make<IntRange>(0, 10);
  const FloatRange floats = Make<FloatRange>(-2.f, 6.f);
  struct Case {
    float time;
    int intValue;
    float floatValue;
  };
  const Case cases[] = {
      {-1.f, 0, -2.f}, {0.f, 0, -2.f}, {0.5f, 5, 2.f}, {0.99f, 9, 5.92f}, {1.f, 10, 6.f}, {1.5f, 10, 6.f},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ints.Get(c.time), c.intValue) << c.time;
    EXPECT_FLOAT_EQ(floats.Get(c.time), c.floatValue) << c.time;
  }
  EXPECT_EQ(Make<IntRange>(0, -10).Get(0.99f), -9);  // toward zero, not down
  // The largest int has no exact float form and rounds up to 2147483648, which no longer fits an
  // int. The upper end must still come back unchanged.
  EXPECT_EQ(Make<IntRange>(0, std::numeric_limits<int>::max()).Get(1.f), std::numeric_limits<int>::max());

  const Vector3Range v3 = Make<Vector3Range>(Vector3(0.f, 10.f, -1.f), Vector3(1.f, 0.f, 1.f));
  // Components run independently and may go downwards: y falls from 10 to 0 and is 7.5 after a
  // quarter.
  EXPECT_EQ(v3.Get(0.25f), Vector3(0.25f, 7.5f, -0.5f));
  EXPECT_EQ(v3.Get(7.f), v3.max);
  const Vector2Range v2 = Make<Vector2Range>(Vector2(0.f, 10.f), Vector2(1.f, 0.f));
  EXPECT_EQ(v2.Get(-3.f), v2.min);
  EXPECT_EQ(v2.Get(0.5f), Vector2(0.5f, 5.f));
}

class RangeRandomTest : public testsupport::EngineTest {};

// The random int Get excludes max, as 2000 draws show 0 to 9 but no 10. When max is not above min,
// as in 4..4 or 9..2, the answer is min.
TEST_F(RangeRandomTest, IntGetNeverAnswersMax) {
  const IntRange r = Make<IntRange>(0, 10);
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) seen.insert(r.Get());
  EXPECT_EQ(seen, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_EQ(Make<IntRange>(4, 4).Get(), 4);
  EXPECT_EQ(Make<IntRange>(9, 2).Get(), 9);
}

TEST_F(RangeRandomTest, RandomValuesStayInsideAndDrawInComponentOrder) {
  const FloatRange f = Make<FloatRange>(1.f, 2.f);
  for (int i = 0; i < 500; ++i) EXPECT_TRUE(f.IsInRangeInclusive(f.Get()));

  const Vector3Range v = Make<Vector3Range>(Vector3(0.f, 10.f, 100.f), Vector3(1.f, 20.f, 200.f));
  Random::InitState(5);
  // Declarators in one declaration are evaluated left to right, so x, y and z take the first three
  // draws in that order. As arguments of a single call their order would be unspecified.
  const float x = Random::Range(0.f, 1.f), y = Random::Range(10.f, 20.f), z = Random::Range(100.f, 200.f);
  Random::InitState(5);
  EXPECT_EQ(v.Get(), Vector3(x, y, z));

  const Vector2Range v2 = Make<Vector2Range>(Vector2(0.f, 10.f), Vector2(1.f, 20.f));
  // The two-component range uses just the first two draws, so the same seed gives the same x and
  // y.
  Random::InitState(5);
  EXPECT_EQ(v2.Get(), Vector2(x, y));
}

TEST(Ranges, ClampByValueAndInPlace) {
  const FloatRange f = Make<FloatRange>(0.f, 1.f);
  float value = 3.f;
  EXPECT_EQ(f.Clamp(value), 1.f);
  EXPECT_EQ(value, 3.f);
  // A plain argument returns the clamped value and leaves the variable alone; std::ref picks the
  // overload that writes back into it.
  f.Clamp(std::ref(value));
  EXPECT_EQ(value, 1.f);
  EXPECT_EQ(f.Clamp(-0.5f), 0.f);
  EXPECT_EQ(f.Clamp(0.25f), 0.25f);

  const IntRange i = Make<IntRange>(-5, 5);
  int n = -9;
  i.Clamp(std::ref(n));
  EXPECT_EQ(n, -5);
  EXPECT_EQ(Make<IntRange>(5, -5).Clamp(0), 5);  // min is tested first when the ends are swapped

  const Vector3Range v = Make<Vector3Range>(Vector3(0.f, 0.f, 0.f), Vector3(1.f, 1.f, 1.f));
  Vector3 p(2.f, -1.f, 0.5f);
  // Each component is limited by itself: 2 drops to 1, -1 rises to 0 and 0.5 stays.
  EXPECT_EQ(v.Clamp(p), Vector3(1.f, 0.f, 0.5f));
  v.Clamp(std::ref(p));
  EXPECT_EQ(p, Vector3(1.f, 0.f, 0.5f));
  const Vector2Range v2 = Make<Vector2Range>(Vector2(0.f, 0.f), Vector2(1.f, 1.f));
  Vector2 q(-3.f, 3.f);
  v2.Clamp(std::ref(q));
  EXPECT_EQ(q, Vector2(0.f, 1.f));
}

TEST(Ranges, InclusiveAndExclusiveTests) {
  const IntRange i = Make<IntRange>(0, 10);
  const FloatRange f = Make<FloatRange>(0.f, 10.f);
  struct Case {
    float value;
    bool exclusive, inclusive;
  };
  const Case cases[] = {
      {-1.f, false, false}, {0.f, false, true}, {5.f, true, true}, {10.f, false, true}, {11.f, false, false}};
  // The two tests differ just at the ends 0 and 10. The values are whole numbers, so the cast to
  // int loses nothing and both ranges can share the table.
  for (const Case& c : cases) {
    EXPECT_EQ(f.IsInRangeExclusive(c.value), c.exclusive) << c.value;
    EXPECT_EQ(f.IsInRangeInclusive(c.value), c.inclusive) << c.value;
    EXPECT_EQ(i.IsInRangeExclusive(static_cast<int>(c.value)), c.exclusive) << c.value;
    EXPECT_EQ(i.IsInRangeInclusive(static_cast<int>(c.value)), c.inclusive) << c.value;
  }
  const Vector3Range v = Make<Vector3Range>(Vector3(0.f, 0.f, 0.f), Vector3(1.f, 1.f, 1.f));
  EXPECT_TRUE(v.IsInRangeExclusive({0.5f, 0.5f, 0.5f}));
  EXPECT_FALSE(v.IsInRangeExclusive({0.5f, 1.f, 0.5f}));  // one component on an end
  // Here 1 and 0 lie on the ends and pass; a single component outside, such as 1.1, is enough to
  // fail the whole vector.
  EXPECT_TRUE(v.IsInRangeInclusive({0.5f, 1.f, 0.f}));
  EXPECT_FALSE(v.IsInRangeInclusive({0.5f, 0.5f, 1.1f}));
  const Vector2Range v2 = Make<Vector2Range>(Vector2(0.f, 0.f), Vector2(1.f, 1.f));
  EXPECT_FALSE(v2.IsInRangeExclusive({0.f, 0.5f}));
  EXPECT_TRUE(v2.IsInRangeInclusive({0.f, 0.5f}));
}

TEST(Ranges, WorkThroughTheBase) {
  IntRange concrete = Make<IntRange>(0, 10);
  // The base reference is const, so this also shows that clamping in place changes the caller's
  // variable and not the range.
  const BaseRange<int>& base = concrete;
  int n = 12;
  base.Clamp(std::ref(n));
  EXPECT_EQ(n, 10);
  EXPECT_EQ(base.Get(0.99f), 9);
}

}  // namespace
