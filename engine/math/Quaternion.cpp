/*
 * Converts rotations to Euler angles, blends them, and builds them from directions. LookRotation
 * makes an orthonormal basis and hands it to FromBasis, which reads the quaternion off the matrix;
 * SlerpUnclamped falls back on LerpUnclamped when its inputs nearly coincide. Results built from a
 * division or a blend are normalised again before they are returned, so rounding does not build
 * up.
 */
#include "engine/math/Quaternion.h"

namespace engine {

namespace {
float WrapDegrees(float deg) {
  float r = std::fmod(deg, 360.f);
  if (r < 0.f) r += 360.f;
  // A tiny negative remainder plus 360 can round to exactly 360, which must become 0 to stay below
  // the upper bound.
  if (r >= 360.f) r -= 360.f;
  return r;
}

Quaternion FromBasis(Vector3 r, Vector3 u, Vector3 f) {
  // Columns r, u, f of the rotation matrix.
  float m00 = r.x, m01 = u.x, m02 = f.x;
  float m10 = r.y, m11 = u.y, m12 = f.y;
  float m20 = r.z, m21 = u.z, m22 = f.z;
  float trace = m00 + m11 + m22;
  Quaternion q;
  // Each branch solves first for a component that is well away from zero, since s is four times
  // that component and divides the others. A half turn about y has diagonal (-1, 1, -1) and trace
  // -1, so the third branch runs with s = 4 and y = 1.
  if (trace > 0.f) {
    float s = std::sqrt(trace + 1.f) * 2.f;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.f + m00 - m11 - m22) * 2.f;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.f + m11 - m00 - m22) * 2.f;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    float s = std::sqrt(1.f + m22 - m00 - m11) * 2.f;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.normalized();
}
}  // namespace

Vector3 Quaternion::eulerAngles() const {
  Quaternion q = normalized();
  // Matrix elements used by the z-x-y decomposition (M = Ry * Rx * Rz).
  float m12 = 2.f * (q.y * q.z - q.w * q.x);
  // This is the sine of the pitch; rounding could push it just past 1, where asin gives NaN.
  float sx = Mathf::Clamp(-m12, -1.f, 1.f);
  float ex, ey, ez;
  if (std::fabs(sx) < 0.9999995f) {
    float m02 = 2.f * (q.x * q.z + q.w * q.y);
    float m22 = 1.f - 2.f * (q.x * q.x + q.y * q.y);
    float m10 = 2.f * (q.x * q.y + q.w * q.z);
    float m11 = 1.f - 2.f * (q.x * q.x + q.z * q.z);
    ex = std::asin(sx);
    ey = std::atan2(m02, m22);
    ez = std::atan2(m10, m11);
  } else {
    // Looking straight up or down: roll and yaw share an axis; put it all into yaw.
    float m20 = 2.f * (q.x * q.z - q.w * q.y);
    float m00 = 1.f - 2.f * (q.y * q.y + q.z * q.z);
    ex = sx > 0.f ? Mathf::PI * 0.5f : -Mathf::PI * 0.5f;
    ey = std::atan2(-m20, m00);
    ez = 0.f;
  }
  return {WrapDegrees(ex * Mathf::Rad2Deg), WrapDegrees(ey * Mathf::Rad2Deg), WrapDegrees(ez * Mathf::Rad2Deg)};
}

Quaternion Quaternion::LerpUnclamped(const Quaternion& a, Quaternion b, float t) {
  // Negating all four components keeps the rotation but picks the nearer representative, so the
  // blend takes the shorter arc.
  if (a.Dot(b) < 0.f) b = {-b.x, -b.y, -b.z, -b.w};
  Quaternion r{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
  return r.normalized();
}

Quaternion Quaternion::SlerpUnclamped(const Quaternion& a, Quaternion b, float t) {
  float cosTheta = a.Dot(b);
  if (cosTheta < 0.f) {
    b = {-b.x, -b.y, -b.z, -b.w};
    cosTheta = -cosTheta;
  }
  // Near a zero angle sinTheta vanishes and the weights below would divide by it; a normalised
  // lerp is practically the same there.
  if (cosTheta > 0.9995f) return LerpUnclamped(a, b, t);
  float theta = std::acos(Mathf::Clamp(cosTheta, -1.f, 1.f));
  float sinTheta = std::sin(theta);
  float wa = std::sin((1.f - t) * theta) / sinTheta;
  float wb = std::sin(t * theta) / sinTheta;
  return Quaternion{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}
      .normalized();
}

Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
  Vector3 f = forward.normalized();
  if (f == Vector3::zero()) return identity();
  Vector3 r = Vector3::Cross(up, f).normalized();
  if (r == Vector3::zero()) {
    // Up is parallel to forward: any right-angle axis will do; keep it stable.
    r = Vector3::Cross(std::fabs(f.y) < 0.999f ? Vector3::up() : Vector3::forward(), f).normalized();
    if (r == Vector3::zero()) r = Vector3::right();
  }
  // Already unit length, because f and r are perpendicular unit vectors.
  Vector3 u = Vector3::Cross(f, r);
  return FromBasis(r, u, f);
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
  Vector3 a = from.normalized(), b = to.normalized();
  if (a == Vector3::zero() || b == Vector3::zero()) return identity();
  float d = Vector3::Dot(a, b);
  if (d > 0.999999f) return identity();
  if (d < -0.999999f) {
    // Opposite directions have no unique axis, so any perpendicular one serves. The cross product
    // with right vanishes when a lies along x, hence the second try with up.
    Vector3 axis = Vector3::Cross(Vector3::right(), a);
    if (axis.sqrMagnitude() < 1e-6f) axis = Vector3::Cross(Vector3::up(), a);
    return AngleAxis(180.f, axis);
  }
  Vector3 c = Vector3::Cross(a, b);
  // The cross product has length sin and w is 1 + cos, so normalising yields the half angle
  // without trigonometry: for 90 degrees both are 1 and become 0.7071.
  return Quaternion{c.x, c.y, c.z, 1.f + d}.normalized();
}

}  // namespace engine
