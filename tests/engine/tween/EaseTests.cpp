/*
 * Pins down the easing curves: their end points, spot values, symmetries, names and bulk
 * evaluation. Most tests walk the enumeration by index, so they rely on its values running without
 * gaps from 0 up to kEaseCount. Single values come from Evaluate, and the last test holds
 * EvaluateInPlace to the same results. The name tests tie ToString, ParseEase and the registered
 * "Ease" enum to one spelling.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/EngineTypes.h"
#include "engine/data/TypeRegistry.h"
#include "engine/tween/Ease.h"

using engine::Ease;
using engine::Evaluate;

namespace {

Ease At(int i) {
  return static_cast<Ease>(i);
}

// In, Out and InOut of each family, in enumeration order after Linear.
struct Family {
  Ease in, out, inOut;
};
std::vector<Family> Families() {
  std::vector<Family> families;
  // Index 0 is Linear, so the triples start at 1: the first family is 1, 2, 3 and the next starts
  // at 4. The bound on i + 2 keeps the last member in range; an incomplete triple at the end would
  // be left out silently.
  for (int i = 1; i + 2 < engine::kEaseCount; i += 3) families.push_back({At(i), At(i + 1), At(i + 2)});
  return families;
}

}  // namespace

TEST(Ease, EveryCurveRunsFromZeroToOne) {
  for (int i = 0; i < engine::kEaseCount; ++i) {
    SCOPED_TRACE(engine::ToString(At(i)));
    EXPECT_NEAR(Evaluate(At(i), 0.f), 0.f, 1e-6f);
    EXPECT_NEAR(Evaluate(At(i), 1.f), 1.f, 1e-6f);
  }
}

TEST(Ease, KnownValues) {
  struct Case {
    Ease ease;
    float t, expected;
  };
  // Worked by hand, InOutQuart at 0.25 is half of (2 * 0.25)^4, that is 0.0625 / 2 = 0.03125.
  const Case cases[] = {
      {Ease::OutQuad, 0.5f, 0.75f},
      {Ease::InCubic, 0.5f, 0.125f},
      {Ease::InOutQuart, 0.25f, 0.03125f},
      {Ease::InOutQuint, 0.75f, 0.984375f},
      {Ease::InOutSine, 0.25f, 0.1464466f},
      {Ease::InExpo, 0.5f, 0.03125f},
      {Ease::OutCirc, 0.5f, 0.8660254f},
      {Ease::InBack, 0.5f, -0.0876975f},
      {Ease::InOutBack, 0.25f, -0.0996818f},
      {Ease::OutElastic, 0.1f, 1.25f},
      {Ease::InOutElastic, 0.25f, 0.0119694f},
      {Ease::OutBounce, 0.5f, 0.765625f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << engine::ToString(c.ease) << " at " << c.t);
    EXPECT_NEAR(Evaluate(c.ease, c.t), c.expected, 2e-6f);
  }
  EXPECT_EQ(engine::kDefaultEase, Ease::OutQuad);
}

TEST(Ease, OutBackOvershoots) {
  float peak = 0.f;
  for (int i = 0; i <= 100; ++i) peak = std::max(peak, Evaluate(Ease::OutBack, i / 100.f));
  EXPECT_NEAR(peak, 1.0998f, 1e-3f);  // the 1.70158 overshoot peaks at about 10%
}

// In(t) mirrors Out(1 - t), and each in-out curve is point-symmetric about (0.5, 0.5).
TEST(Ease, InOutSymmetryAndInOutDuality) {
  for (const Family& f : Families()) {
    SCOPED_TRACE(engine::ToString(f.inOut));
    for (int i = 0; i <= 64; ++i) {
      // Steps of 1/64 are exact in binary, so 1 - t is exact too and the tolerance covers only the
      // curves' own rounding.
      const float t = i / 64.f;
      EXPECT_NEAR(Evaluate(f.inOut, t) + Evaluate(f.inOut, 1.f - t), 1.f, 2e-6f) << "t=" << t;
      EXPECT_NEAR(Evaluate(f.in, t) + Evaluate(f.out, 1.f - t), 1.f, 2e-6f) << "t=" << t;
    }
  }
}

TEST(Ease, NamesRoundTrip) {
  for (int i = 0; i < engine::kEaseCount; ++i) {
    Ease parsed = Ease::Linear;
    ASSERT_TRUE(engine::ParseEase(engine::ToString(At(i)), parsed)) << i;
    EXPECT_EQ(parsed, At(i));
  }
  EXPECT_STREQ(engine::ToString(Ease::OutQuad), "OutQuad");
  EXPECT_STREQ(engine::ToString(Ease::InOutBounce), "InOutBounce");
}

// Scene data writes a curve by the name ToString gives it.
TEST(Ease, SceneDataKnowsEveryCurveByItsName) {
  engine::RegisterEngineTypes();
  const engine::EnumInfo* e = engine::Types().FindEnum("Ease");
  ASSERT_NE(e, nullptr);
  // Must stop the test on a mismatch, because the loop below indexes values up to kEaseCount.
  ASSERT_EQ(e->values.size(), static_cast<size_t>(engine::kEaseCount));
  for (int i = 0; i < engine::kEaseCount; ++i) {
    EXPECT_EQ(e->values[static_cast<size_t>(i)].first, engine::ToString(At(i)));
    EXPECT_EQ(e->values[static_cast<size_t>(i)].second, i);
  }
}

TEST(Ease, RejectsUnknownNames) {
  // Matching is exact in case and spacing, and "Unknown", the text ToString gives for an
  // out-of-range value, must not parse back.
  for (const char* name : {"", "outquad", "OutQuad ", "Quad", "Unknown"}) {
    // Starts from a curve that is neither Linear nor the default, so a failed parse that wrote a
    // fallback would show.
    Ease out = Ease::InSine;
    EXPECT_FALSE(engine::ParseEase(name, out)) << '"' << name << '"';
    EXPECT_EQ(out, Ease::InSine);
  }
  EXPECT_STREQ(engine::ToString(At(engine::kEaseCount)), "Unknown");
}

// The tween pass evaluates each curve in bulk; it must give exactly what Evaluate gives, inside 0..1
// and in the extrapolated range alike.
TEST(Ease, InPlaceEvaluationMatchesEvaluateBitForBit) {
  std::vector<float> times;
  for (int i = -20; i <= 1020; ++i) times.push_back(i / 1000.f);
  for (int i = 0; i <= engine::kEaseCount; ++i) {  // one past the end: treated as Linear by both
    SCOPED_TRACE(engine::ToString(At(i)));
    // A copy, since the bulk call overwrites its input times with results and the originals are
    // needed for comparison.
    std::vector<float> values = times;
    engine::EvaluateInPlace(At(i), values.data(), values.size());
    for (size_t k = 0; k < times.size(); ++k) {
      const float expected = Evaluate(At(i), times[k]);
      // NaN never equals itself, so two NaN results are accepted as a match explicitly.
      ASSERT_TRUE(values[k] == expected || (std::isnan(values[k]) && std::isnan(expected))) << "t=" << times[k];
    }
  }
}
