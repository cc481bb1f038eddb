/*
 * Supplies the stateless scalar base that the vector and quaternion code builds on. The helpers
 * are layered: Clamp01 bounds the weight in the clamped interpolations, while Repeat feeds
 * DeltaAngle, which feeds LerpAngle. Angles are in degrees, so Deg2Rad and Rad2Deg are needed
 * around the standard trigonometric functions.
 */
#pragma once
// Scalar helpers in single precision, and the engine's approximate comparison.

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine::Mathf {

inline constexpr float PI = 3.14159265358979f;
inline constexpr float Deg2Rad = PI / 180.f;
inline constexpr float Rad2Deg = 180.f / PI;
inline constexpr float Epsilon = std::numeric_limits<float>::denorm_min();
inline constexpr float Infinity = std::numeric_limits<float>::infinity();

// |a - b| < max(0.000001 * max(|a|, |b|), 8 * the smallest positive float).
inline bool Approximately(float a, float b) {
  return std::fabs(b - a) < std::max(0.000001f * std::max(std::fabs(a), std::fabs(b)), Epsilon * 8.f);
}

inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float Clamp01(float v) { return Clamp(v, 0.f, 1.f); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
inline float InverseLerp(float a, float b, float v) { return a != b ? Clamp01((v - a) / (b - a)) : 0.f; }
inline float Sign(float f) { return f >= 0.f ? 1.f : -1.f; }
// The floor makes negative input wrap upwards: t = -30 with length 360 gives 330. The clamp
// absorbs rounding at both ends, so the result can equal length.
inline float Repeat(float t, float length) { return Clamp(t - std::floor(t / length) * length, 0.f, length); }

// Shortest difference between two angles in degrees, in [-180, 180].
inline float DeltaAngle(float current, float target) {
  float delta = Repeat(target - current, 360.f);
  if (delta > 180.f) delta -= 360.f;
  return delta;
}
// The result is not wrapped: going from 350 to 10 with t = 1 gives 370.
inline float LerpAngle(float a, float b, float t) { return a + DeltaAngle(a, b) * Clamp01(t); }
inline float MoveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + Sign(target - current) * maxDelta;
}

}  // namespace engine::Mathf
