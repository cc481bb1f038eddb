/*
 * Provides a four-component value type in which w is treated like the other three: it counts in
 * lengths, dot products and interpolation. Nothing here divides by w or gives it a special
 * meaning. Operators return new values, and normalized falls back to zero for very short vectors,
 * as in Vector3.
 */
#pragma once
// Four-component float vector.

#include <cmath>
#include <ostream>

#include "engine/math/Vector3.h"

namespace engine {

struct Vector4 {
  float x = 0.f, y = 0.f, z = 0.f, w = 0.f;

  constexpr Vector4() = default;
  constexpr Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  // Converts implicitly from Vector3 with w = 0 unless the caller gives another value.
  constexpr Vector4(Vector3 v, float w_ = 0.f) : x(v.x), y(v.y), z(v.z), w(w_) {}
  // Drops w without dividing by it, and is explicit because that loses data.
  constexpr explicit operator Vector3() const { return {x, y, z}; }

  static constexpr Vector4 zero() { return {0.f, 0.f, 0.f, 0.f}; }
  static constexpr Vector4 one() { return {1.f, 1.f, 1.f, 1.f}; }

  float sqrMagnitude() const { return x * x + y * y + z * z + w * w; }
  float magnitude() const { return std::sqrt(sqrMagnitude()); }
  Vector4 normalized() const {
    float m = magnitude();
    return m > 1e-5f ? Vector4(x / m, y / m, z / m, w / m) : zero();
  }

  // No range check: any index other than 0, 1 and 2 reaches w.
  float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
  float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }

  constexpr Vector4 operator+(Vector4 o) const { return {x + o.x, y + o.y, z + o.z, w + o.w}; }
  constexpr Vector4 operator-(Vector4 o) const { return {x - o.x, y - o.y, z - o.z, w - o.w}; }
  constexpr Vector4 operator-() const { return {-x, -y, -z, -w}; }
  constexpr Vector4 operator*(float s) const { return {x * s, y * s, z * s, w * s}; }
  constexpr Vector4 operator/(float s) const { return {x / s, y / s, z / s, w / s}; }
  constexpr bool operator==(const Vector4&) const = default;

  static float Dot(Vector4 a, Vector4 b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
  // Because t is clamped, t = 2 gives the same result as t = 1.
  static Vector4 Lerp(Vector4 a, Vector4 b, float t) { return a + (b - a) * Mathf::Clamp01(t); }
};

inline std::ostream& operator<<(std::ostream& os, Vector4 v) {
  return os << "(" << v.x << ", " << v.y << ", " << v.z << ", " << v.w << ")";
}

}  // namespace engine
