/*
 * Plain colour arithmetic and named constants, with alpha treated like the other channels. Only
 * the blend factor of Lerp is limited, so sums, differences and products can leave 0..1;
 * ColorUtility clamps when it writes hex.
 */
#pragma once
// A colour as four floats in 0..1 (r, g, b, alpha). Values are not clamped on construction.

#include <ostream>

#include "engine/math/Mathf.h"
#include "engine/math/Vector4.h"

namespace engine {

struct Color {
  // Alpha starts at 1, so a default colour is opaque black.
  float r = 0.f, g = 0.f, b = 0.f, a = 1.f;

  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1.f) : r(r_), g(g_), b(b_), a(a_) {}

  static constexpr Color white() { return {1.f, 1.f, 1.f, 1.f}; }
  static constexpr Color black() { return {0.f, 0.f, 0.f, 1.f}; }
  static constexpr Color red() { return {1.f, 0.f, 0.f, 1.f}; }
  static constexpr Color green() { return {0.f, 1.f, 0.f, 1.f}; }
  static constexpr Color blue() { return {0.f, 0.f, 1.f, 1.f}; }
  // Not pure yellow: the channels are 255, 235 and 4 over 255, while the name "yellow" in
  // ColorUtility gives FFFF00.
  static constexpr Color yellow() { return {1.f, 0.921568632f, 0.0156862754f, 1.f}; }
  static constexpr Color cyan() { return {0.f, 1.f, 1.f, 1.f}; }
  static constexpr Color magenta() { return {1.f, 0.f, 1.f, 1.f}; }
  static constexpr Color gray() { return {0.5f, 0.5f, 0.5f, 1.f}; }
  static constexpr Color clear() { return {0.f, 0.f, 0.f, 0.f}; }

  // Alpha is added too: white() + white() has alpha 2.
  constexpr Color operator+(Color o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
  constexpr Color operator-(Color o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
  // Scaling fades alpha along with the colour; white() * 0.5f is half-transparent grey.
  constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
  constexpr Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
  // Exact float comparison, with no tolerance.
  constexpr bool operator==(const Color&) const = default;

  constexpr explicit operator Vector4() const { return {r, g, b, a}; }

  static Color Lerp(Color x, Color y, float t) {
    // Keeps t from running past either end colour. From clear() to white(), t = 0.5 gives 0.5 in
    // all four channels.
    t = Mathf::Clamp01(t);
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
  }
};

inline std::ostream& operator<<(std::ostream& os, Color c) {
  return os << "RGBA(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

}  // namespace engine
