#pragma once
// The tweens' ease curves: the usual Penner set, as tweening libraries commonly define it.
//
// Contract:
//   - Evaluate(ease, t) maps normalised time t in 0..1 to eased progress; every curve gives 0 at 0
//     and 1 at 1 to float rounding (the exponential and elastic curves pin their ends exactly).
//     Outside 0..1 the formulas extrapolate; the guarded exponential and elastic curves hold their ends.
//   - Back overshoots with 1.70158 (in-out: 1.70158 * 1.525); elastic uses period 0.3 (in-out 0.45);
//     bounce is the 7.5625 / 2.75 four-arc form. Every in-out curve is point-symmetric about (0.5, 0.5).
//   - Out-of-range enum values evaluate as Linear.
//   - Names are the enumerator names ("OutQuad"), exact and case-sensitive, as scene data stores them.
// Pure functions; no allocation (RegisterEase aside).

#include <cstddef>
#include <string_view>

namespace engine {

// clang-format off
enum class Ease {
  Linear,
  InSine, OutSine, InOutSine,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InQuint, OutQuint, InOutQuint,
  InExpo, OutExpo, InOutExpo,
  InCirc, OutCirc, InOutCirc,
  InBack, OutBack, InOutBack,
  InElastic, OutElastic, InOutElastic,
  InBounce, OutBounce, InOutBounce,
};
// clang-format on

inline constexpr int kEaseCount = static_cast<int>(Ease::InOutBounce) + 1;
inline constexpr Ease kDefaultEase = Ease::OutQuad;

float Evaluate(Ease ease, float t);

// Replaces each t[i] by Evaluate(ease, t[i]), bit for bit, as one loop over one curve: no branch on
// the curve per value, and the loop can vectorise (the tween pass groups its tweens by curve).
void EvaluateInPlace(Ease ease, float* t, size_t count);

// The enumerator name; "Unknown" for a value outside the enumeration.
const char* ToString(Ease ease);

// True and sets out when name is an enumerator name; otherwise false and out is left alone.
bool ParseEase(std::string_view name, Ease& out);

class TypeRegistry;
// Registers Ease with the type registry, so that a serialised field may hold one (by name).
void RegisterEase(TypeRegistry& types);

}  // namespace engine
