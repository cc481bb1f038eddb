/*
 * Builds the matrices that carry positions and normals from local space to the screen, and
 * multiplies them. Storage is column by column, so the literal lists below read as four columns,
 * not rows. In a product the right-hand matrix acts first, so projection * view * model takes a
 * local point to clip space. The pose builders get their axes from one shared helper, so model,
 * view and normal matrices agree on what a rotation means.
 */
#include "engine/gl/Matrix4.h"

#include <cmath>

#include "engine/math/Mathf.h"

namespace engine::gl {

namespace {
// Normalising first keeps the three axes at unit length; CameraView relies on this, since a
// transpose is the inverse only of a pure rotation.
void Columns(Quaternion q, Vector3& right, Vector3& up, Vector3& forward) {
  q = q.normalized();
  right = q * Vector3::right();
  up = q * Vector3::up();
  forward = q * Vector3::forward();
}
// Keeps the sign of a tiny scale: 0 gives 1e6 and -1e-7 gives -1e6.
float SafeInverse(float s) {
  constexpr float kTiny = 1e-6f;
  if (std::fabs(s) < kTiny) s = s < 0.f ? -kTiny : kTiny;
  return 1.f / s;
}
}  // namespace

Matrix4 Matrix4::operator*(const Matrix4& b) const {
  Matrix4 r;
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row) {
      float sum = 0.f;
      for (int k = 0; k < 4; ++k) sum += at(row, k) * b.at(k, c);
      r.at(row, c) = sum;
    }
  return r;
}

Vector4 Matrix4::operator*(Vector4 v) const {
  Vector4 r;
  for (int row = 0; row < 4; ++row)
    r[row] = at(row, 0) * v.x + at(row, 1) * v.y + at(row, 2) * v.z + at(row, 3) * v.w;
  return r;
}

Vector3 Matrix4::MultiplyPoint(Vector3 p) const {
  Vector4 r = *this * Vector4(p, 1.f);
  // A w of 0 has no finite projection, so the point is left undivided.
  const float w = r.w != 0.f ? r.w : 1.f;
  return {r.x / w, r.y / w, r.z / w};
}

float Matrix4::Determinant3() const {
  return at(0, 0) * (at(1, 1) * at(2, 2) - at(1, 2) * at(2, 1)) -
         at(0, 1) * (at(1, 0) * at(2, 2) - at(1, 2) * at(2, 0)) +
         at(0, 2) * (at(1, 0) * at(2, 1) - at(1, 1) * at(2, 0));
}

Matrix4 Matrix4::TRS(Vector3 position, Quaternion rotation, Vector3 scale) {
  Vector3 r, u, f;
  Columns(rotation, r, u, f);
  // Scaling whole columns applies the scale before the rotation, along the object's own axes.
  r *= scale.x;
  u *= scale.y;
  f *= scale.z;
  Matrix4 out;
  out.m = {r.x, r.y, r.z, 0, u.x, u.y, u.z, 0, f.x, f.y, f.z, 0, position.x, position.y, position.z, 1};
  return out;
}

Matrix4 Matrix4::CameraView(Vector3 position, Quaternion rotation) {
  // The inverse of a rotation and translation: the transposed rotation, then minus the position.
  Vector3 r, u, f;
  Columns(rotation, r, u, f);
  Matrix4 out;
  out.m = {r.x,
           u.x,
           f.x,
           0,
           r.y,
           u.y,
           f.y,
           0,
           r.z,
           u.z,
           f.z,
           0,
           -Vector3::Dot(r, position),
           -Vector3::Dot(u, position),
           -Vector3::Dot(f, position),
           1};
  return out;
}

Matrix4 Matrix4::Orthographic(Vector3 min, Vector3 max) {
  Matrix4 out;
  const Vector3 size = max - min;
  // Each axis needs max to differ from min. With x from 2 to 6 the factor is 0.5 and the offset
  // -2, so 2 lands on -1 and 6 on 1.
  out.at(0, 0) = 2.f / size.x;
  out.at(1, 1) = 2.f / size.y;
  out.at(2, 2) = 2.f / size.z;
  out.at(0, 3) = -(max.x + min.x) / size.x;
  out.at(1, 3) = -(max.y + min.y) / size.y;
  out.at(2, 3) = -(max.z + min.z) / size.z;
  return out;
}

Matrix4 Matrix4::CameraProjection(float fieldOfView, float aspect, float nearPlane, float farPlane) {
  const float f = 1.f / std::tan(fieldOfView * Mathf::Deg2Rad * 0.5f);
  const float depth = farPlane - nearPlane;
  Matrix4 out;
  // The lone 1 copies camera z into w for the divide. With planes 1 and 3, depth is (2z - 3) / z:
  // -1 at z = 1, 1 at z = 3.
  out.m = {f / aspect,
           0,
           0,
           0,
           0,
           f,
           0,
           0,
           0,
           0,
           (farPlane + nearPlane) / depth,
           1,
           0,
           0,
           -2.f * farPlane * nearPlane / depth,
           0};
  return out;
}

Matrix4 Matrix4::PixelProjection(float width, float height) {
  Matrix4 out;
  out.m = {2.f / width, 0, 0, 0, 0, -2.f / height, 0, 0, 0, 0, -1, 0, -1, 1, 0, 1};
  return out;
}

Matrix3 Matrix3::Normal(Quaternion rotation, Vector3 scale) {
  Vector3 r, u, f;
  Columns(rotation, r, u, f);
  // Dividing by the scale keeps normals perpendicular to stretched surfaces, but the results are
  // not unit length.
  r *= SafeInverse(scale.x);
  u *= SafeInverse(scale.y);
  f *= SafeInverse(scale.z);
  Matrix3 out;
  out.m = {r.x, r.y, r.z, u.x, u.y, u.z, f.x, f.y, f.z};
  return out;
}

}  // namespace engine::gl
