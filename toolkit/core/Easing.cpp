/*
 * Maps normalised progress to eased values through a family of pure curve functions. One
 * Interpolate picks the curve by enum value; the other first advances the caller's progress by a
 * frame time and then eases it. Most curves are meant for progress in 0..1, which the advancing
 * form ensures by clamping, while the selecting form passes p on unchecked. Register publishes the
 * curve names to the type registry.
 */
#include "toolkit/core/Easing.h"

#include <cmath>

#include "engine/data/TypeRegistry.h"
#include "engine/math/Mathf.h"

namespace EngineExtensions {

// Does not clamp p. Elastic and back curves may return values outside 0..1, so callers must not
// assume a bounded result.
float Easing::Interpolate(float p, EaseType easeType) {
  switch (easeType) {
    case EaseType::QuadraticEaseIn:
      return QuadraticEaseIn(p);
    case EaseType::QuadraticEaseOut:
      return QuadraticEaseOut(p);
    case EaseType::QuadraticEaseInOut:
      return QuadraticEaseInOut(p);
    case EaseType::CubicEaseIn:
      return CubicEaseIn(p);
    case EaseType::CubicEaseOut:
      return CubicEaseOut(p);
    case EaseType::CubicEaseInOut:
      return CubicEaseInOut(p);
    case EaseType::QuarticEaseIn:
      return QuarticEaseIn(p);
    case EaseType::QuarticEaseOut:
      return QuarticEaseOut(p);
    case EaseType::QuarticEaseInOut:
      return QuarticEaseInOut(p);
    case EaseType::QuinticEaseIn:
      return QuinticEaseIn(p);
    case EaseType::QuinticEaseOut:
      return QuinticEaseOut(p);
    case EaseType::QuinticEaseInOut:
      return QuinticEaseInOut(p);
    case EaseType::SineEaseIn:
      return SineEaseIn(p);
    case EaseType::SineEaseOut:
      return SineEaseOut(p);
    case EaseType::SineEaseInOut:
      return SineEaseInOut(p);
    case EaseType::CircularEaseIn:
      return CircularEaseIn(p);
    case EaseType::CircularEaseOut:
      return CircularEaseOut(p);
    case EaseType::CircularEaseInOut:
      return CircularEaseInOut(p);
    case EaseType::ExponentialEaseIn:
      return ExponentialEaseIn(p);
    case EaseType::ExponentialEaseOut:
      return ExponentialEaseOut(p);
    case EaseType::ExponentialEaseInOut:
      return ExponentialEaseInOut(p);
    case EaseType::ElasticEaseIn:
      return ElasticEaseIn(p);
    case EaseType::ElasticEaseOut:
      return ElasticEaseOut(p);
    case EaseType::ElasticEaseInOut:
      return ElasticEaseInOut(p);
    case EaseType::BackEaseIn:
      return BackEaseIn(p);
    case EaseType::BackEaseOut:
      return BackEaseOut(p);
    case EaseType::BackEaseInOut:
      return BackEaseInOut(p);
    case EaseType::BounceEaseIn:
      return BounceEaseIn(p);
    case EaseType::BounceEaseOut:
      return BounceEaseOut(p);
    case EaseType::BounceEaseInOut:
      return BounceEaseInOut(p);
    case EaseType::Linear:
      break;
  }
  // Linear, and numbers no curve has (stale or hand-edited scene data), leave progress as it is.
  return p;
}

// currentTime is both input and output: it keeps the linear progress between calls, and only the
// return value is eased. The caller must pass the same variable each frame and never feed the
// eased value back.
float Easing::Interpolate(float& currentTime, float duration, float deltaTime, bool reverse,
                          EaseType easeType) {
  if (duration == 0.f) {
    // deltaTime / 0 is infinite or, for a zero frame time (a paused game), NaN, which would stick
    // in the caller's progress for good. A run of no length is simply over.
    currentTime = reverse ? 0.f : 1.f;
  } else {
    // With currentTime 0.5, duration 2 and deltaTime 0.1 the step is 0.05, giving 0.55 forward or
    // 0.45 in reverse. Clamping stops the last step from overshooting either end.
    float step = deltaTime / duration;
    if (reverse) step = -step;
    currentTime = engine::Mathf::Clamp01(currentTime + step);
  }
  return Interpolate(currentTime, easeType);
}

float Easing::Linear(float p) {
  return p;
}

float Easing::QuadraticEaseIn(float p) {
  return p * p;
}
float Easing::QuadraticEaseOut(float p) {
  return -(p * (p - 2.f));
}
// The two parabolas meet at p = 0.5, where both give 0.5, so the switch causes no jump.
float Easing::QuadraticEaseInOut(float p) {
  if (p < 0.5f) return 2.f * p * p;
  return -2.f * p * p + 4.f * p - 1.f;
}

float Easing::CubicEaseIn(float p) {
  return p * p * p;
}
float Easing::CubicEaseOut(float p) {
  const float f = p - 1.f;
  return f * f * f + 1.f;
}
float Easing::CubicEaseInOut(float p) {
  if (p < 0.5f) return 4.f * p * p * p;
  // Over the second half f runs from -1 to 0; p = 0.75 gives f = -0.5 and a result of 0.9375.
  const float f = 2.f * p - 2.f;
  return 0.5f * f * f * f + 1.f;
}

float Easing::QuarticEaseIn(float p) {
  return p * p * p * p;
}
float Easing::QuarticEaseOut(float p) {
  const float f = p - 1.f;
  // A fourth power would lose the sign of f, so one factor is 1 - p to keep the product negative:
  // p = 0.5 gives 0.9375.
  return f * f * f * (1.f - p) + 1.f;
}
float Easing::QuarticEaseInOut(float p) {
  if (p < 0.5f) return 8.f * p * p * p * p;
  const float f = p - 1.f;
  // Here f is not doubled, so it runs from -0.5 to 0 and the factor 8 makes up for it: at p = 0.5
  // the result is -8 * 0.0625 + 1 = 0.5.
  return -8.f * f * f * f * f + 1.f;
}

float Easing::QuinticEaseIn(float p) {
  return p * p * p * p * p;
}
float Easing::QuinticEaseOut(float p) {
  const float f = p - 1.f;
  return f * f * f * f * f + 1.f;
}
float Easing::QuinticEaseInOut(float p) {
  if (p < 0.5f) return 16.f * p * p * p * p * p;
  const float f = 2.f * p - 2.f;
  return 0.5f * f * f * f * f * f + 1.f;
}

// Uses the quarter wave that climbs from -1 to 0, lifted by 1; p = 0.5 gives about 0.293.
float Easing::SineEaseIn(float p) {
  return std::sin((p - 1.f) * HALF_PI) + 1.f;
}
float Easing::SineEaseOut(float p) {
  return std::sin(p * HALF_PI);
}
float Easing::SineEaseInOut(float p) {
  return 0.5f * (1.f - std::cos(p * PI));
}

// Needs p within -1..1, or the root's argument turns negative and the result is NaN. p = 0.6 gives
// 1 - 0.8 = 0.2.
float Easing::CircularEaseIn(float p) {
  return 1.f - std::sqrt(1.f - p * p);
}
float Easing::CircularEaseOut(float p) {
  return std::sqrt((2.f - p) * p);
}
float Easing::CircularEaseInOut(float p) {
  if (p < 0.5f) return 0.5f * (1.f - std::sqrt(1.f - 4.f * p * p));
  // Mirrors the first half about the midpoint: p = 0.3 gives 0.1 and p = 0.7 gives 0.9.
  return 0.5f * (std::sqrt(-(2.f * p - 3.f) * (2.f * p - 1.f)) + 1.f);
}

float Easing::ExponentialEaseIn(float p) {
  // Exact test on purpose: only a true 0 starts at 0.
  if (p == 0.f) return p;
  // At p = 0 this would give 2^-10, about 0.001, which is why 0 is returned beforehand.
  return std::exp2(10.f * (p - 1.f));
}
float Easing::ExponentialEaseOut(float p) {
  // The formula stops at 1 - 2^-10, about 0.999, so the end is passed through to let a finished
  // run reach 1.
  if (engine::Mathf::Approximately(p, 1.f)) return p;
  return 1.f - std::exp2(-10.f * p);
}
float Easing::ExponentialEaseInOut(float p) {
  if (engine::Mathf::Approximately(p, 0.f) || engine::Mathf::Approximately(p, 1.f)) return p;
  if (p < 0.5f) return 0.5f * std::exp2(20.f * p - 10.f);
  return -0.5f * std::exp2(10.f - 20.f * p) + 1.f;
}

// The sine sweeps 3.25 turns under a growing exponential and ends at its peak, so p = 1 gives 1.
float Easing::ElasticEaseIn(float p) {
  return std::sin(13.f * HALF_PI * p) * std::exp2(10.f * (p - 1.f));
}
float Easing::ElasticEaseOut(float p) {
  return std::sin(-13.f * HALF_PI * (p + 1.f)) * std::exp2(-10.f * p) + 1.f;
}
float Easing::ElasticEaseInOut(float p) {
  if (p < 0.5f) return 0.5f * std::sin(13.f * HALF_PI * (2.f * p)) * std::exp2(10.f * (2.f * p - 1.f));
  // g restarts progress at 0 for the second half; at p = 0.5 the sine is -1 and the result 0.5,
  // matching the first half.
  const float g = 2.f * p - 1.f;
  return 0.5f * (std::sin(-13.f * HALF_PI * (g + 1.f)) * std::exp2(-10.f * g) + 2.f);
}

// The sine term pulls the curve below 0 before it rises: p = 0.5 gives 0.125 - 0.5 = -0.375.
float Easing::BackEaseIn(float p) {
  return p * p * p - p * std::sin(p * PI);
}
// The ease-in curve turned around, so it overshoots the top instead: p = 0.5 gives 1.375.
float Easing::BackEaseOut(float p) {
  const float f = 1.f - p;
  return 1.f - (f * f * f - f * std::sin(f * PI));
}
float Easing::BackEaseInOut(float p) {
  if (p < 0.5f) {
    const float f = 2.f * p;
    return 0.5f * (f * f * f - f * std::sin(f * PI));
  }
  // f falls from 1 to 0 across the second half; p = 0.75 gives f = 0.5 and a result of 1.1875.
  const float f = 1.f - (2.f * p - 1.f);
  return 0.5f * (1.f - (f * f * f - f * std::sin(f * PI))) + 0.5f;
}

float Easing::BounceEaseIn(float p) {
  return 1.f - BounceEaseOut(1.f - p);
}
float Easing::BounceEaseOut(float p) {
  // Each constant is the float nearest its fraction; the float divisions below round exactly so.
  if (p < 4.f / 11.f) return 121.f * p * p / 16.f;
  // The tests must stay in ascending order, since each arc relies on the earlier ones having taken
  // the smaller values. Neighbouring arcs meet at 1: at p = 4/11 this one gives 1.2 - 3.6 + 3.4 =
  // 1, and it dips to 0.7 at p = 6/11.
  if (p < 8.f / 11.f) return 363.f / 40.f * p * p - 99.f / 10.f * p + 17.f / 5.f;
  if (p < 9.f / 10.f) return 4356.f / 361.f * p * p - 35442.f / 1805.f * p + 16061.f / 1805.f;
  return 54.f / 5.f * p * p - 513.f / 25.f * p + 268.f / 25.f;
}
float Easing::BounceEaseInOut(float p) {
  // Each half runs a whole bounce at double speed and half height: p = 0.25 gives 0.5 * (1 -
  // 0.71875), about 0.141, and p = 0.75 gives about 0.859.
  if (p < 0.5f) return 0.5f * (1.f - BounceEaseOut(1.f - 2.f * p));
  return 0.5f * BounceEaseOut(2.f * p - 1.f) + 0.5f;
}

// Pairs each enumerator with its text name. A new curve needs an entry here as well as a case in
// Interpolate, where it would otherwise behave as linear.
void Easing::Register(engine::TypeRegistry& types) {
  types.Enum<EaseType>("EaseType", {{"Linear", EaseType::Linear},
                                    {"QuadraticEaseIn", EaseType::QuadraticEaseIn},
                                    {"QuadraticEaseOut", EaseType::QuadraticEaseOut},
                                    {"QuadraticEaseInOut", EaseType::QuadraticEaseInOut},
                                    {"CubicEaseIn", EaseType::CubicEaseIn},
                                    {"CubicEaseOut", EaseType::CubicEaseOut},
                                    {"CubicEaseInOut", EaseType::CubicEaseInOut},
                                    {"QuarticEaseIn", EaseType::QuarticEaseIn},
                                    {"QuarticEaseOut", EaseType::QuarticEaseOut},
                                    {"QuarticEaseInOut", EaseType::QuarticEaseInOut},
                                    {"QuinticEaseIn", EaseType::QuinticEaseIn},
                                    {"QuinticEaseOut", EaseType::QuinticEaseOut},
                                    {"QuinticEaseInOut", EaseType::QuinticEaseInOut},
                                    {"SineEaseIn", EaseType::SineEaseIn},
                                    {"SineEaseOut", EaseType::SineEaseOut},
                                    {"SineEaseInOut", EaseType::SineEaseInOut},
                                    {"CircularEaseIn", EaseType::CircularEaseIn},
                                    {"CircularEaseOut", EaseType::CircularEaseOut},
                                    {"CircularEaseInOut", EaseType::CircularEaseInOut},
                                    {"ExponentialEaseIn", EaseType::ExponentialEaseIn},
                                    {"ExponentialEaseOut", EaseType::ExponentialEaseOut},
                                    {"ExponentialEaseInOut", EaseType::ExponentialEaseInOut},
                                    {"ElasticEaseIn", EaseType::ElasticEaseIn},
                                    {"ElasticEaseOut", EaseType::ElasticEaseOut},
                                    {"ElasticEaseInOut", EaseType::ElasticEaseInOut},
                                    {"BackEaseIn", EaseType::BackEaseIn},
                                    {"BackEaseOut", EaseType::BackEaseOut},
                                    {"BackEaseInOut", EaseType::BackEaseInOut},
                                    {"BounceEaseIn", EaseType::BounceEaseIn},
                                    {"BounceEaseOut", EaseType::BounceEaseOut},
                                    {"BounceEaseInOut", EaseType::BounceEaseInOut}});
}

}  // namespace EngineExtensions
