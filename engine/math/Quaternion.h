#pragma once
// Unit quaternion for rotations.
//
// Euler convention: angles are in degrees, (x, y, z) = (pitch, yaw, roll), and a rotation made from
// them turns a vector first about z, then about x, then about y:  q = Qy * Qx * Qz.
// eulerAngles() inverts that, answering each angle in [0, 360).
// Composition: (a * b) * v == a * (b * v), so a * b applies b first.

#include <cmath>
#include <ostream>

#include "engine/math/Mathf.h"
#include "engine/math/Vector3.h"

namespace engine {

struct Quaternion {
  float x = 0.f, y = 0.f, z = 0.f, w = 1.f;

  constexpr Quaternion() = default;
  constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

  static constexpr Quaternion identity() { return {0.f, 0.f, 0.f, 1.f}; }

  static Quaternion AngleAxis(float degrees, Vector3 axis) {
    Vector3 n = axis.normalized();
    if (n == Vector3::zero()) return identity();
    float half = degrees * Mathf::Deg2Rad * 0.5f;
    float s = std::sin(half);
    return {n.x * s, n.y * s, n.z * s, std::cos(half)};
  }

  static Quaternion Euler(float xDeg, float yDeg, float zDeg) {
    return AngleAxis(yDeg, Vector3::up()) * AngleAxis(xDeg, Vector3::right()) * AngleAxis(zDeg, Vector3::forward());
  }
  static Quaternion Euler(Vector3 degrees) { return Euler(degrees.x, degrees.y, degrees.z); }

  // Euler angles in degrees, each in [0, 360), such that Euler(eulerAngles()) is this rotation.
  Vector3 eulerAngles() const;

  float Dot(const Quaternion& o) const { return x * o.x + y * o.y + z * o.z + w * o.w; }
  static float Dot(const Quaternion& a, const Quaternion& b) { return a.Dot(b); }

  Quaternion normalized() const {
    float m = std::sqrt(x * x + y * y + z * z + w * w);
    return m > 1e-5f ? Quaternion(x / m, y / m, z / m, w / m) : identity();
  }
  // For a unit quaternion the inverse is the conjugate.
  Quaternion inverse() const {
    float sq = x * x + y * y + z * z + w * w;
    if (sq < 1e-12f) return identity();
    return {-x / sq, -y / sq, -z / sq, w / sq};
  }
  static Quaternion Inverse(const Quaternion& q) { return q.inverse(); }

  Quaternion operator*(const Quaternion& b) const {
    return {w * b.x + x * b.w + y * b.z - z * b.y, w * b.y + y * b.w + z * b.x - x * b.z,
            w * b.z + z * b.w + x * b.y - y * b.x, w * b.w - x * b.x - y * b.y - z * b.z};
  }
  Vector3 operator*(Vector3 v) const {
    // v' = v + 2w(u x v) + 2u x (u x v), with u the vector part.
    Vector3 u(x, y, z);
    Vector3 t = Vector3::Cross(u, v) * 2.f;
    return v + t * w + Vector3::Cross(u, t);
  }
  Quaternion& operator*=(const Quaternion& b) { return *this = *this * b; }

  // Exact equality of the components; use Approximately to compare rotations.
  constexpr bool operator==(const Quaternion&) const = default;
  // Same rotation (q and -q are the same rotation) within a small tolerance.
  static bool Approximately(const Quaternion& a, const Quaternion& b, float tolerance = 1e-5f) {
    return std::fabs(a.Dot(b)) > 1.f - tolerance;
  }

  // Angle in degrees between two rotations.
  static float Angle(const Quaternion& a, const Quaternion& b) {
    float d = std::fmin(std::fabs(a.Dot(b)), 1.f);
    return d > 1.f - 1e-6f ? 0.f : std::acos(d) * 2.f * Mathf::Rad2Deg;
  }

  // Normalised linear interpolation along the shorter arc; t is clamped to 0..1.
  static Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t) {
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
  }
  static Quaternion LerpUnclamped(const Quaternion& a, Quaternion b, float t);
  // Spherical interpolation along the shorter arc; t is clamped to 0..1.
  static Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t) {
    return SlerpUnclamped(a, b, Mathf::Clamp01(t));
  }
  static Quaternion SlerpUnclamped(const Quaternion& a, Quaternion b, float t);
  static Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegrees) {
    float angle = Angle(from, to);
    if (angle == 0.f) return to;
    return SlerpUnclamped(from, to, std::fmin(1.f, maxDegrees / angle));
  }

  // A rotation whose forward (+z) is `forward` and whose up is as close to `up` as it can be.
  // A zero forward gives the identity.
  static Quaternion LookRotation(Vector3 forward, Vector3 up = Vector3::up());
  static Quaternion FromToRotation(Vector3 from, Vector3 to);
};

inline std::ostream& operator<<(std::ostream& os, const Quaternion& q) {
  return os << "(" << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ")";
}

}  // namespace engine
