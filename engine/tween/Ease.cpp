/*
 * Turns progress t, normally 0 to 1, into an eased value with one formula for each curve. Evaluate
 * and EvaluateInPlace pick the formula with switches generated from a single macro list; the array
 * form switches once and then loops. Out curves are their In curves turned round, 1 - In(1 - t),
 * and InOut curves join two mirrored halves at 0.5. The name table is indexed by the enum's value,
 * so its order must follow the enum.
 */
#include "engine/tween/Ease.h"

#include <array>
#include <cmath>

#include "engine/data/TypeRegistry.h"

namespace engine {
namespace {

constexpr float kPi = 3.14159265358979f;
// Sets how far the Back curves overshoot: with this value InBack dips to about -0.1 near t = 0.42.
constexpr float kBack = 1.70158f;
// InOutBack plays each half at half height, which would halve the overshoot; the larger factor
// brings it back to about 0.1.
constexpr float kBackInOut = kBack * 1.525f;
constexpr float kElastic = 2.f * kPi / 3.f;        // 2*pi / (period 0.3 * 10)
constexpr float kElasticInOut = 2.f * kPi / 4.5f;  // 2*pi / (period 0.45 * 10)
// This is 2.75 squared, so the first arc of the bounce, 7.5625 * t * t, reaches exactly 1 at t = 1
// / 2.75.
constexpr float kBounceN = 7.5625f;
constexpr float kBounceD = 2.75f;

// ToString indexes this table and ParseEase casts an index back to Ease, so a swapped pair would
// silently exchange two curves. A missing entry would still compile and leave an empty view at the
// end; the static_assert below counts the macro list, not this table.
constexpr std::array<std::string_view, kEaseCount> kNames = {
    "Linear",    "InSine",     "OutSine",     "InOutSine", "InQuad",    "OutQuad",    "InOutQuad",
    "InCubic",   "OutCubic",   "InOutCubic",  "InQuart",   "OutQuart",  "InOutQuart", "InQuint",
    "OutQuint",  "InOutQuint", "InExpo",      "OutExpo",   "InOutExpo", "InCirc",     "OutCirc",
    "InOutCirc", "InBack",     "OutBack",     "InOutBack", "InElastic", "OutElastic", "InOutElastic",
    "InBounce",  "OutBounce",  "InOutBounce",
};

// Four parabolas of equal steepness that meet at height 1. Each later one is shifted to its own
// middle and raised to its lowest point: t = 0.5 falls in the second, 0.5 - 1.5 / 2.75 is about
// -0.045, and the result is 0.015625 + 0.75 = 0.765625.
float OutBounce(float t) {
  if (t < 1.f / kBounceD) return kBounceN * t * t;
  if (t < 2.f / kBounceD) {
    t -= 1.5f / kBounceD;
    return kBounceN * t * t + 0.75f;
  }
  if (t < 2.5f / kBounceD) {
    t -= 2.25f / kBounceD;
    return kBounceN * t * t + 0.9375f;
  }
  t -= 2.625f / kBounceD;
  return kBounceN * t * t + 0.984375f;
}

float Cube(float x) {
  return x * x * x;
}
float Pow4(float x) {
  return (x * x) * (x * x);
}
float Pow5(float x) {
  return (x * x) * (x * x) * x;
}

// One curve, chosen at compile time, so a loop over many values of one curve has no branch on the
// curve. Evaluate and EvaluateInPlace both use it, so they agree to the bit.
template <Ease E>
inline float Curve(float t) {
  [[maybe_unused]] const float u = 1.f - t;  // time left
  if constexpr (E == Ease::Linear) {
    return t;
  } else if constexpr (E == Ease::InSine) {
    return 1.f - std::cos(t * (kPi / 2.f));
  } else if constexpr (E == Ease::OutSine) {
    return std::sin(t * (kPi / 2.f));
  } else if constexpr (E == Ease::InOutSine) {
    return 0.5f * (1.f - std::cos(kPi * t));
  } else if constexpr (E == Ease::InQuad) {
    return t * t;
  } else if constexpr (E == Ease::OutQuad) {
    return 1.f - u * u;
  } else if constexpr (E == Ease::InOutQuad) {
    // The factor makes both halves meet at 0.5: 2 * 0.5 * 0.5 = 0.5. Each higher power doubles it,
    // hence 4, 8 and 16 in the cubic, quartic and quintic forms.
    return t < 0.5f ? 2.f * t * t : 1.f - 2.f * u * u;
  } else if constexpr (E == Ease::InCubic) {
    return Cube(t);
  } else if constexpr (E == Ease::OutCubic) {
    return 1.f - Cube(u);
  } else if constexpr (E == Ease::InOutCubic) {
    return t < 0.5f ? 4.f * Cube(t) : 1.f - 4.f * Cube(u);
  } else if constexpr (E == Ease::InQuart) {
    return Pow4(t);
  } else if constexpr (E == Ease::OutQuart) {
    return 1.f - Pow4(u);
  } else if constexpr (E == Ease::InOutQuart) {
    return t < 0.5f ? 8.f * Pow4(t) : 1.f - 8.f * Pow4(u);
  } else if constexpr (E == Ease::InQuint) {
    return Pow5(t);
  } else if constexpr (E == Ease::OutQuint) {
    return 1.f - Pow5(u);
  } else if constexpr (E == Ease::InOutQuint) {
    return t < 0.5f ? 16.f * Pow5(t) : 1.f - 16.f * Pow5(u);
  } else if constexpr (E == Ease::InExpo) {
    // The power never reaches 0: at t = 0 it would give 2^-10, about 0.001, and the motion would
    // start with a small jump. OutExpo has the same gap at its end, and InOutExpo a smaller one at
    // both.
    return t <= 0.f ? 0.f : std::exp2(10.f * t - 10.f);
  } else if constexpr (E == Ease::OutExpo) {
    return t >= 1.f ? 1.f : 1.f - std::exp2(-10.f * t);
  } else if constexpr (E == Ease::InOutExpo) {
    if (t <= 0.f) return 0.f;
    if (t >= 1.f) return 1.f;
    return t < 0.5f ? 0.5f * std::exp2(20.f * t - 10.f) : 1.f - 0.5f * std::exp2(10.f - 20.f * t);
  } else if constexpr (E == Ease::InCirc) {
    // Needs t within -1 to 1; beyond that the root is of a negative number and the result is NaN.
    return 1.f - std::sqrt(1.f - t * t);
  } else if constexpr (E == Ease::OutCirc) {
    return std::sqrt(1.f - u * u);
  } else if constexpr (E == Ease::InOutCirc) {
    // Choosing the half first keeps 2t or 2u at no more than 1 for t from 0 to 1, so neither root
    // goes negative.
    return t < 0.5f ? 0.5f * (1.f - std::sqrt(1.f - 4.f * t * t))
                    : 0.5f * (1.f + std::sqrt(1.f - 4.f * u * u));
  } else if constexpr (E == Ease::InBack) {
    // Below zero until t passes kBack / (kBack + 1), about 0.63, so callers must accept values
    // outside 0 to 1.
    return t * t * ((kBack + 1.f) * t - kBack);
  } else if constexpr (E == Ease::OutBack) {
    return 1.f - u * u * ((kBack + 1.f) * u - kBack);
  } else if constexpr (E == Ease::InOutBack) {
    return t < 0.5f ? 2.f * t * t * ((kBackInOut + 1.f) * 2.f * t - kBackInOut)
                    : 1.f - 2.f * u * u * ((kBackInOut + 1.f) * 2.f * u - kBackInOut);
  } else if constexpr (E == Ease::InElastic) {
    // The formula alone would give about -0.0005 at t = 0; the two guards make the ends exact and
    // hold them for t outside the range.
    if (t <= 0.f) return 0.f;
    if (t >= 1.f) return 1.f;
    // The shift of 10.75 puts the sine at -1 when t = 1, since -0.75 * kElastic is minus a quarter
    // turn, so the swing arrives at 1 on a peak.
    return -std::exp2(10.f * t - 10.f) * std::sin((10.f * t - 10.75f) * kElastic);
  } else if constexpr (E == Ease::OutElastic) {
    if (t <= 0.f) return 0.f;
    if (t >= 1.f) return 1.f;
    return std::exp2(-10.f * t) * std::sin((10.f * t - 0.75f) * kElastic) + 1.f;
  } else if constexpr (E == Ease::InOutElastic) {
    if (t <= 0.f) return 0.f;
    if (t >= 1.f) return 1.f;
    // At t = 0.5 both sines are -1, so the halves give 0.5 and -0.5 + 1 and join without a step.
    return t < 0.5f
               ? -0.5f * std::exp2(20.f * t - 10.f) * std::sin((20.f * t - 11.125f) * kElasticInOut)
               : 0.5f * std::exp2(10.f - 20.f * t) * std::sin((20.f * t - 11.125f) * kElasticInOut) + 1.f;
  } else if constexpr (E == Ease::InBounce) {
    return 1.f - OutBounce(u);
  } else if constexpr (E == Ease::OutBounce) {
    return OutBounce(t);
  } else if constexpr (E == Ease::InOutBounce) {
    // Each half is stretched to a full 0 to 1 run of the bounce. At t = 0.25 the first half gives
    // 0.5 * (1 - OutBounce(0.5)) = 0.1171875.
    return t < 0.5f ? 0.5f * (1.f - OutBounce(1.f - 2.f * t)) : 0.5f * (1.f + OutBounce(2.f * t - 1.f));
  } else {
    // A curve added to the enum without a branch above would compile and run as Linear.
    return t;
  }
}

template <Ease E>
void CurveInPlace(float* t, size_t count) {
  for (size_t i = 0; i < count; ++i) t[i] = Curve<E>(t[i]);
}

}  // namespace

// clang-format off
#define BELTWAY_EASES(X) \
  X(Linear) \
  X(InSine) X(OutSine) X(InOutSine) X(InQuad) X(OutQuad) X(InOutQuad) \
  X(InCubic) X(OutCubic) X(InOutCubic) X(InQuart) X(OutQuart) X(InOutQuart) \
  X(InQuint) X(OutQuint) X(InOutQuint) X(InExpo) X(OutExpo) X(InOutExpo) \
  X(InCirc) X(OutCirc) X(InOutCirc) X(InBack) X(OutBack) X(InOutBack) \
  X(InElastic) X(OutElastic) X(InOutElastic) X(InBounce) X(OutBounce) X(InOutBounce)
// clang-format on
#define BELTWAY_COUNT(name) +1
// The count catches a curve left out of the list. One listed twice in place of another would keep
// the count but fail as a duplicate case label in the switches below.
static_assert(0 BELTWAY_EASES(BELTWAY_COUNT) == kEaseCount, "every curve is listed once");
#undef BELTWAY_COUNT

float Evaluate(Ease ease, float t) {
  switch (ease) {
#define BELTWAY_EVALUATE(name) \
  case Ease::name:             \
    return Curve<Ease::name>(t);
    BELTWAY_EASES(BELTWAY_EVALUATE)
#undef BELTWAY_EVALUATE
  }
  // Reached only for a value outside the list, which then behaves as Linear.
  return t;
}

// An unlisted value leaves the array as it was, matching Evaluate. A count of 0 touches nothing.
void EvaluateInPlace(Ease ease, float* t, size_t count) {
  switch (ease) {
#define BELTWAY_EVALUATE_MANY(name) \
  case Ease::name:                  \
    CurveInPlace<Ease::name>(t, count); \
    return;
    BELTWAY_EASES(BELTWAY_EVALUATE_MANY)
#undef BELTWAY_EVALUATE_MANY
  }
}
#undef BELTWAY_EASES

const char* ToString(Ease ease) {
  const int index = static_cast<int>(ease);
  // Every name is a literal, so data() is null-terminated.
  return index >= 0 && index < kEaseCount ? kNames[index].data() : "Unknown";
}

// Matches the exact spelling, case included, and leaves out unchanged when no name fits.
bool ParseEase(std::string_view name, Ease& out) {
  for (int i = 0; i < kEaseCount; ++i) {
    if (kNames[i] == name) {
      out = static_cast<Ease>(i);
      return true;
    }
  }
  return false;
}

// clang-format off
void RegisterEase(TypeRegistry& types) {
  // Pairs are matched by value, so their order is free, but no check here compares them with the
  // other lists. A new curve needs its branch in Curve, its place in kNames, its entry in
  // BELTWAY_EASES and a pair here.
  types.Enum<Ease>("Ease", {
      {"Linear", Ease::Linear},
      {"InSine", Ease::InSine}, {"OutSine", Ease::OutSine}, {"InOutSine", Ease::InOutSine},
      {"InQuad", Ease::InQuad}, {"OutQuad", Ease::OutQuad}, {"InOutQuad", Ease::InOutQuad},
      {"InCubic", Ease::InCubic}, {"OutCubic", Ease::OutCubic}, {"InOutCubic", Ease::InOutCubic},
      {"InQuart", Ease::InQuart}, {"OutQuart", Ease::OutQuart}, {"InOutQuart", Ease::InOutQuart},
      {"InQuint", Ease::InQuint}, {"OutQuint", Ease::OutQuint}, {"InOutQuint", Ease::InOutQuint},
      {"InExpo", Ease::InExpo}, {"OutExpo", Ease::OutExpo}, {"InOutExpo", Ease::InOutExpo},
      {"InCirc", Ease::InCirc}, {"OutCirc", Ease::OutCirc}, {"InOutCirc", Ease::InOutCirc},
      {"InBack", Ease::InBack}, {"OutBack", Ease::OutBack}, {"InOutBack", Ease::InOutBack},
      {"InElastic", Ease::InElastic}, {"OutElastic", Ease::OutElastic}, {"InOutElastic", Ease::InOutElastic},
      {"InBounce", Ease::InBounce}, {"OutBounce", Ease::OutBounce}, {"InOutBounce", Ease::InOutBounce},
  });
}
// clang-format on

}  // namespace engine
