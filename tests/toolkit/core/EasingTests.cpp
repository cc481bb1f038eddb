/*
 * Checks the easing curves against independent double-precision formulas, and then the Easer that
 * runs one of them over time. A table ties each enumeration value to its named function and its
 * reference formula, and the sweeps walk that table, so a curve is covered once it has a row.
 * Further tests pin what a sweep over 0 to 1 cannot show: jumps near the ends, input out of range
 * and unknown numbers. The timed tests treat progress as a fraction from 0 to 1 that each step
 * moves by deltaTime / duration. Easer keeps that fraction itself, while the timed Interpolate
 * updates the caller's variable.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "toolkit/core/Easer.h"
#include "toolkit/core/Easing.h"

using EngineExtensions::Easer;
using EngineExtensions::Easing;
using Type = Easing::EaseType;

namespace {

constexpr double kPi = std::numbers::pi;

// Four parabolas joined at height 1: at p = 4/11, 8/11 and 9/10 the pieces on both sides give 1.
// The strict comparisons hand each joint to the later piece, so rounding of p at a joint barely
// changes the result. At p = 1 the last piece gives 10.8 - 20.52 + 10.72 = 1.
double BounceOutRef(double p) {
  if (p < 4.0 / 11.0) return 121.0 * p * p / 16.0;
  if (p < 8.0 / 11.0) return 363.0 / 40.0 * p * p - 99.0 / 10.0 * p + 17.0 / 5.0;
  if (p < 9.0 / 10.0) return 4356.0 / 361.0 * p * p - 35442.0 / 1805.0 * p + 16061.0 / 1805.0;
  return 54.0 / 5.0 * p * p - 513.0 / 25.0 * p + 268.0 / 25.0;
}
// The ease-in shape from which the other two back curves are built: ease-out is 1 - BackRef(1 -
// p), and in-out puts a half-size copy of each end to end. It dips below zero on the way, for
// example 0.125 - 0.5 = -0.375 at 0.5.
double BackRef(double f) {
  return f * f * f - f * std::sin(f * kPi);
}

struct Curve {
  const char* name;
  Type type;
  // Called directly, so that Interpolate can be shown to pick this very function for the type.
  float (*fn)(float);
  double (*ref)(double);  // the same formula in double precision
};

// Listed in enumeration order, so the table's index is the curve's number.
const Curve kCurves[] = {
    {"Linear", Type::Linear, Easing::Linear, [](double p) { return p; }},
    {"QuadraticEaseIn", Type::QuadraticEaseIn, Easing::QuadraticEaseIn, [](double p) { return p * p; }},
    {"QuadraticEaseOut", Type::QuadraticEaseOut, Easing::QuadraticEaseOut,
     [](double p) { return -(p * (p - 2)); }},
    {"QuadraticEaseInOut", Type::QuadraticEaseInOut, Easing::QuadraticEaseInOut,
     [](double p) { return p < 0.5 ? 2 * p * p : -2 * p * p + 4 * p - 1; }},
    {"CubicEaseIn", Type::CubicEaseIn, Easing::CubicEaseIn, [](double p) { return p * p * p; }},
    {"CubicEaseOut", Type::CubicEaseOut, Easing::CubicEaseOut,
     [](double p) { return std::pow(p - 1, 3) + 1; }},
    {"CubicEaseInOut", Type::CubicEaseInOut, Easing::CubicEaseInOut,
     [](double p) { return p < 0.5 ? 4 * p * p * p : 0.5 * std::pow(2 * p - 2, 3) + 1; }},
    {"QuarticEaseIn", Type::QuarticEaseIn, Easing::QuarticEaseIn, [](double p) { return std::pow(p, 4); }},
    {"QuarticEaseOut", Type::QuarticEaseOut, Easing::QuarticEaseOut,
     [](double p) { return std::pow(p - 1, 3) * (1 - p) + 1; }},
    {"QuarticEaseInOut", Type::QuarticEaseInOut, Easing::QuarticEaseInOut,
     [](double p) { return p < 0.5 ? 8 * std::pow(p, 4) : -8 * std::pow(p - 1, 4) + 1; }},
    {"QuinticEaseIn", Type::QuinticEaseIn, Easing::QuinticEaseIn, [](double p) { return std::pow(p, 5); }},
    {"QuinticEaseOut", Type::QuinticEaseOut, Easing::QuinticEaseOut,
     [](double p) { return std::pow(p - 1, 5) + 1; }},
    {"QuinticEaseInOut", Type::QuinticEaseInOut, Easing::QuinticEaseInOut,
     [](double p) { return p < 0.5 ? 16 * std::pow(p, 5) : 0.5 * std::pow(2 * p - 2, 5) + 1; }},
    {"SineEaseIn", Type::SineEaseIn, Easing::SineEaseIn,
     [](double p) { return std::sin((p - 1) * kPi / 2) + 1; }},
    {"SineEaseOut", Type::SineEaseOut, Easing::SineEaseOut, [](double p) { return std::sin(p * kPi / 2); }},
    {"SineEaseInOut", Type::SineEaseInOut, Easing::SineEaseInOut,
     [](double p) { return 0.5 * (1 - std::cos(p * kPi)); }},
    {"CircularEaseIn", Type::CircularEaseIn, Easing::CircularEaseIn,
     [](double p) { return 1 - std::sqrt(1 - p * p); }},
    {"CircularEaseOut", Type::CircularEaseOut, Easing::CircularEaseOut,
     [](double p) { return std::sqrt((2 - p) * p); }},
    {"CircularEaseInOut", Type::CircularEaseInOut, Easing::CircularEaseInOut,
     [](double p) {
       // Both halves meet at 0.5, where the second root is 0. Between 0.5 and 1 the factor 2p - 3
       // is negative, so the leading minus keeps the root's argument from going below zero; at p =
       // 1 it is 1 and the result is 1.
       return p < 0.5 ? 0.5 * (1 - std::sqrt(1 - 4 * p * p))
                      : 0.5 * (std::sqrt(-(2 * p - 3) * (2 * p - 1)) + 1);
     }},
    {"ExponentialEaseIn", Type::ExponentialEaseIn, Easing::ExponentialEaseIn,
     [](double p) { return p == 0 ? p : std::exp2(10 * (p - 1)); }},
    {"ExponentialEaseOut", Type::ExponentialEaseOut, Easing::ExponentialEaseOut,
     [](double p) { return p == 1 ? p : 1 - std::exp2(-10 * p); }},
    {"ExponentialEaseInOut", Type::ExponentialEaseInOut, Easing::ExponentialEaseInOut,
     [](double p) {
       // The ends are returned as they are, because the formulas miss them: at 0 the first half
       // would give 0.5 * 2^-10, about 0.0005.
       if (p == 0 || p == 1) return p;
       return p < 0.5 ? 0.5 * std::exp2(20 * p - 10) : -0.5 * std::exp2(10 - 20 * p) + 1;
     }},
    {"ElasticEaseIn", Type::ElasticEaseIn, Easing::ElasticEaseIn,
     [](double p) { return std::sin(13 * kPi / 2 * p) * std::exp2(10 * (p - 1)); }},
    {"ElasticEaseOut", Type::ElasticEaseOut, Easing::ElasticEaseOut,
     [](double p) { return std::sin(-13 * kPi / 2 * (p + 1)) * std::exp2(-10 * p) + 1; }},
    {"ElasticEaseInOut", Type::ElasticEaseInOut, Easing::ElasticEaseInOut,
     [](double p) {
       if (p < 0.5) return 0.5 * std::sin(13 * kPi / 2 * 2 * p) * std::exp2(10 * (2 * p - 1));
       // Maps the second half onto 0 to 1 for the ease-out shape. At p = 0.5, g is 0 and the sine
       // is -1, so the result is 0.5 * (-1 + 2) = 0.5, where the first half ends.
       const double g = 2 * p - 1;
       return 0.5 * (std::sin(-13 * kPi / 2 * (g + 1)) * std::exp2(-10 * g) + 2);
     }},
    {"BackEaseIn", Type::BackEaseIn, Easing::BackEaseIn, [](double p) { return BackRef(p); }},
    {"BackEaseOut", Type::BackEaseOut, Easing::BackEaseOut, [](double p) { return 1 - BackRef(1 - p); }},
    {"BackEaseInOut", Type::BackEaseInOut, Easing::BackEaseInOut,
     [](double p) { return p < 0.5 ? 0.5 * BackRef(2 * p) : 0.5 * (1 - BackRef(1 - (2 * p - 1))) + 0.5; }},
    {"BounceEaseIn", Type::BounceEaseIn, Easing::BounceEaseIn,
     [](double p) { return 1 - BounceOutRef(1 - p); }},
    {"BounceEaseOut", Type::BounceEaseOut, Easing::BounceEaseOut, BounceOutRef},
    {"BounceEaseInOut", Type::BounceEaseInOut, Easing::BounceEaseInOut,
     [](double p) {
       // The first half is a mirrored bounce and the second an upright one, each at half height.
       // At p = 0.75 this gives 0.5 * 0.71875 + 0.5 = 0.859375.
       return p < 0.5 ? 0.5 * (1 - BounceOutRef(1 - 2 * p)) : 0.5 * BounceOutRef(2 * p - 1) + 0.5;
     }},
};

// Honest single-precision error reaches about 3e-6 (bounce's polynomial terms of size ~20 cancel
// near 1); any wrong constant, sign or branch is far beyond this.
constexpr double kFloatTolerance = 1e-5;

}  // namespace

TEST(Easing, TableCoversEveryCurveInNumberOrder) {
  // The count is written by hand, so a new curve needs a new row and a new number here. The order
  // check below then catches a row in the wrong place.
  ASSERT_EQ(std::size(kCurves), 31u);
  for (size_t i = 0; i < std::size(kCurves); ++i) EXPECT_EQ(static_cast<size_t>(kCurves[i].type), i);
}

TEST(Easing, EveryCurveRunsFromZeroToOne) {
  for (const Curve& c : kCurves) {
    SCOPED_TRACE(c.name);
    // Near rather than equal, since several curves reach their ends by terms that cancel, such as
    // sin(-pi / 2) + 1, and single precision can leave a small remainder.
    EXPECT_NEAR(Easing::Interpolate(0.f, c.type), 0.f, 1e-6f);
    EXPECT_NEAR(Easing::Interpolate(1.f, c.type), 1.f, 1e-6f);
  }
}

// Sweeps each curve, through Interpolate and through its named function, against the double formula.
// The grid includes 0.5, where every in-out curve takes its second half.
TEST(Easing, GridMatchesDoubleFormulas) {
  // A power of two, so every i / 256 is exact in float. The reference thus gets exactly the same
  // p, and the measured error comes from the curve alone.
  constexpr int kSteps = 256;
  for (const Curve& c : kCurves) {
    SCOPED_TRACE(c.name);
    for (int i = 0; i <= kSteps; ++i) {
      const float p = static_cast<float>(i) / kSteps;
      const float value = Easing::Interpolate(p, c.type);
      // Exact equality, because dispatching through the type must run the same function. The
      // tolerance applies only to the comparison with the double formula.
      EXPECT_EQ(value, c.fn(p)) << "p=" << p;
      EXPECT_NEAR(value, c.ref(p), kFloatTolerance) << "p=" << p;
    }
  }
}

TEST(Easing, NamedValues) {
  struct Case {
    Type type;
    float p;
    float expected;
  };
  // Values worked out by hand, independent of the reference table. The back ease-out at 0.5 is 1 -
  // (-0.375) = 1.375, and the bounce at 4/11, taken by its second arc, is 1.2 - 3.6 + 3.4 = 1.
  const Case cases[] = {
      {Type::QuadraticEaseInOut, 0.5f, 0.5f},  // second branch at the midpoint
      {Type::CubicEaseInOut, 0.5f, 0.5f},     {Type::BackEaseIn, 0.5f, -0.375f},  // 0.125 - 0.5: dips below 0
      {Type::BackEaseOut, 0.5f, 1.375f},                                          // and overshoots above 1
      {Type::BounceEaseOut, 4.f / 11.f, 1.f},                                     // second arc, touching 1
      {Type::BounceEaseOut, 8.f / 11.f, 1.f}, {Type::BounceEaseOut, 0.5f, 0.71875f},  // 9.075/4 - 9.9/2 + 3.4
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.type) << " at " << c.p);
    EXPECT_NEAR(Easing::Interpolate(c.p, c.type), c.expected, 2e-6f);
  }
  // Elastic ease-out swings past its target early on: at p = 0.1 the sine is about 0.454 and the
  // decay 2^-1, so the value is about 1.227.
  float peak = 0.f;
  for (int i = 0; i <= 100; ++i) peak = std::max(peak, Easing::ElasticEaseOut(i / 100.f));
  EXPECT_GT(peak, 1.f);
}

TEST(Easing, ExponentialCurvesJumpAtTheirEnds) {
  const float justAboveZero = 1e-7f;
  const float withinBandOfOne = 1.f - 5e-7f;  // |p - 1| < 1e-6: approximately 1
  const float belowBandOfOne = 1.f - 3e-6f;
  // The smallest positive float. It tells an exact comparison with 0 from an approximate one.
  const float smallest = std::numeric_limits<float>::denorm_min();

  EXPECT_EQ(Easing::ExponentialEaseIn(0.f), 0.f);
  // Just above 0 the formula applies and gives 2^-10 = 0.0009765625, so the curve jumps there from
  // 0.
  EXPECT_NEAR(Easing::ExponentialEaseIn(smallest), 0.0009765625f, 1e-9f);  // exact test: no band
  EXPECT_NEAR(Easing::ExponentialEaseIn(justAboveZero), 0.0009765625f, 1e-9f);

  EXPECT_EQ(Easing::ExponentialEaseOut(1.f), 1.f);
  // Inside the band the input itself comes back, not 1, so the result is slightly below 1. Just
  // below the band the formula takes over and the value drops to 1 - 2^-10.
  EXPECT_EQ(Easing::ExponentialEaseOut(withinBandOfOne), withinBandOfOne);
  EXPECT_NEAR(Easing::ExponentialEaseOut(belowBandOfOne), 1.f - 0.0009765625f, 1e-7f);

  // The in-out band around 0 only takes values of vanishing size.
  EXPECT_EQ(Easing::ExponentialEaseInOut(smallest), smallest);
  // The band around 0 is much narrower than the one around 1, as 1e-7 already lies outside it. The
  // in-out jump is half the size of the others, 0.5 * 2^-10 = 2^-11.
  EXPECT_NEAR(Easing::ExponentialEaseInOut(justAboveZero), 0.00048828125f, 1e-9f);
  EXPECT_EQ(Easing::ExponentialEaseInOut(withinBandOfOne), withinBandOfOne);
  EXPECT_NEAR(Easing::ExponentialEaseInOut(belowBandOfOne), 1.f - 0.00048828125f, 1e-7f);
}

TEST(Easing, InputsOutsideUnitRangeAreNotClamped) {
  EXPECT_EQ(Easing::Interpolate(2.f, Type::Linear), 2.f);
  // Squaring loses the sign, so progress before the start gives a positive value. Callers that
  // need 0 to 1 must clamp first, as the timed form does.
  EXPECT_EQ(Easing::Interpolate(-1.f, Type::QuadraticEaseIn), 1.f);
  EXPECT_EQ(Easing::Interpolate(2.f, Type::CubicEaseIn), 8.f);
  // Each of these three inputs makes the root's argument -1.25, for example 1 - 1.5 * 1.5 here.
  // The in-out curve stays real up to 1.5, which is why 1.75 is used for it.
  EXPECT_TRUE(std::isnan(Easing::Interpolate(1.5f, Type::CircularEaseIn)));
  EXPECT_TRUE(std::isnan(Easing::Interpolate(-0.5f, Type::CircularEaseOut)));
  EXPECT_TRUE(std::isnan(Easing::Interpolate(1.75f, Type::CircularEaseInOut)));
}

TEST(Easing, UnknownNumbersActAsLinear) {
  // 31 is the first number after the last curve, so it must move up if a curve is added.
  for (int raw : {31, 1000, -1}) {
    SCOPED_TRACE(raw);
    EXPECT_EQ(Easing::Interpolate(0.3f, static_cast<Type>(raw)), 0.3f);
  }
}

TEST(Easing, InterpolateAdvancesAndClampsCallersProgress) {
  struct Case {
    float start, duration, deltaTime;
    bool reverse;
    float expectedTime;
  };
  // The first two cases move by 0.5 / 2 = 0.25, up from 0.25 and down from 0.75, and both land on
  // 0.5. A negative step is clamped at 0 as well. With zero duration the direction alone decides
  // the end: 1 forward, 0 reversed.
  const Case cases[] = {
      {0.25f, 2.f, 0.5f, false, 0.5f}, {0.75f, 2.f, 0.5f, true, 0.5f},
      {0.5f, 1.f, 100.f, false, 1.f},  // a large step lands exactly on the end
      {0.5f, 1.f, 100.f, true, 0.f},   {0.f, 1.f, -1.f, false, 0.f},
      {0.2f, 0.f, 0.1f, false, 1.f},  // a run of no length is over at once
      {0.2f, 0.f, 0.f, false, 1.f},   // even in a paused frame (0 / 0 would be NaN)
      {0.2f, 0.f, 0.f, true, 0.f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << " +" << c.deltaTime << "/" << c.duration
                                    << (c.reverse ? " reversed" : ""));
    // A fresh copy, because the call writes the advanced and clamped progress back into its
    // argument.
    float time = c.start;
    const float value = Easing::Interpolate(time, c.duration, c.deltaTime, c.reverse, Type::QuadraticEaseIn);
    EXPECT_EQ(time, c.expectedTime);
    // The square of the new time, not of the starting one: the progress is advanced before the
    // curve is applied.
    EXPECT_EQ(value, c.expectedTime * c.expectedTime);
  }
  float time = 0.f;
  EXPECT_EQ(Easing::Interpolate(time, 4.f, 1.f), 0.25f);  // Linear by default
}

TEST(Easer, RunsForwardToTheEndAndStays) {
  Easer easer;
  easer.SetEaseType(Type::QuadraticEaseOut);
  // A new Easer has a duration of 1, so 0.5 s is half the run. Update returns true while the run
  // is unfinished.
  EXPECT_TRUE(easer.Update(0.5f));
  EXPECT_EQ(easer.Time(), 0.5f);
  EXPECT_EQ(easer.InterpolatedValue(), 0.75f);
  // The step that reaches the end already returns false, so a loop on the result must still use
  // the value of that last step.
  EXPECT_FALSE(easer.Update(0.5f));
  EXPECT_EQ(easer.Time(), 1.f);
  EXPECT_EQ(easer.InterpolatedValue(), Easing::QuadraticEaseOut(1.f));
  EXPECT_FALSE(easer.Update(0.5f));
  EXPECT_EQ(easer.Time(), 1.f);

  // Reset rewinds the progress and the value but keeps the chosen curve, and the next Update runs
  // at the same pace as before.
  easer.Reset();
  EXPECT_EQ(easer.Time(), 0.f);
  EXPECT_EQ(easer.InterpolatedValue(), 0.f);
  EXPECT_EQ(easer.EaseType(), Type::QuadraticEaseOut);
  EXPECT_TRUE(easer.Update(0.25f));
  EXPECT_EQ(easer.Time(), 0.25f);
}

TEST(Easer, LoadedFieldsSetThePaceOnFirstUpdate) {
  Easer easer;  // as deserialised: fields set, speed never computed
  easer.time = 0.5f;
  easer.duration = 4.f;
  easer.easeType = Type::QuadraticEaseIn;
  // The pace must come from the loaded duration: 0.5 + 1 / 4 = 0.75, and the ease-in squares that
  // to 0.5625.
  EXPECT_TRUE(easer.Update(1.f));
  EXPECT_EQ(easer.Time(), 0.75f);
  EXPECT_EQ(easer.InterpolatedValue(), 0.5625f);
}

TEST(Easer, ChangingDurationMidRunKeepsProgressAndChangesPace) {
  Easer easer;
  easer.Init();
  EXPECT_TRUE(easer.Update(0.5f));
  // Progress is held as a fraction, not as elapsed seconds, so the new duration affects later
  // steps only: 0.5 stays, and the next 0.5 s adds 0.5 / 2 = 0.25.
  easer.SetDuration(2.f);
  EXPECT_EQ(easer.Duration(), 2.f);
  EXPECT_EQ(easer.Time(), 0.5f);
  EXPECT_TRUE(easer.Update(0.5f));
  EXPECT_EQ(easer.Time(), 0.75f);
}

TEST(Easer, ZeroDurationCompletesAtOnce) {
  // The zero step matters because 0 / 0 would be NaN; the run must still end on its first Update.
  for (float deltaTime : {0.1f, 0.f}) {
    SCOPED_TRACE(deltaTime);
    Easer easer;
    easer.SetDuration(0.f);
    EXPECT_FALSE(easer.Update(deltaTime));
    EXPECT_EQ(easer.Time(), 1.f);
    EXPECT_EQ(easer.InterpolatedValue(), 1.f);
  }
}
