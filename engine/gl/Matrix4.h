#pragma once
// Matrix4 and Matrix3: the column-major matrices the shaders take (m[column * 4 + row]), and the
// transforms the renderer builds from the engine's poses and cameras.
//
// Spaces: world and camera space are the engine's (left-handed, y up; the camera looks along +z
// with +x right). CameraProjection maps camera space to GL clip space so that, after the divide,
// x and y are the screen's normalised coordinates (-1 left/bottom .. 1 right/top) exactly as
// Camera::WorldToScreenPoint computes them, and depth runs -1 at the near plane to 1 at the far
// one. Seen through it, a triangle wound clockwise in the world as the viewer sees it is clockwise
// on the screen, so front faces are GL_CW.
// Internal to the window layer.

#include <array>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"

namespace engine::gl {

struct Matrix4 {
  std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  float& at(int row, int column) { return m[static_cast<size_t>(column * 4 + row)]; }
  float at(int row, int column) const { return m[static_cast<size_t>(column * 4 + row)]; }
  const float* data() const { return m.data(); }

  Matrix4 operator*(const Matrix4& b) const;
  Vector4 operator*(Vector4 v) const;
  // The point, homogeneous w = 1, with the projective divide.
  Vector3 MultiplyPoint(Vector3 p) const;
  // The determinant of the upper 3 x 3 part (negative for a mirroring transform).
  float Determinant3() const;

  static Matrix4 Identity() { return {}; }
  // Scale, then rotate, then translate.
  static Matrix4 TRS(Vector3 position, Quaternion rotation, Vector3 scale);
  // World to camera space for a camera at `position` turned by `rotation`.
  static Matrix4 CameraView(Vector3 position, Quaternion rotation);
  // Camera space to clip space; `fieldOfView` vertical, in degrees.
  static Matrix4 CameraProjection(float fieldOfView, float aspect, float nearPlane, float farPlane);
  // The box from `min` to `max` (in the view's space: x right, y up, z forward) to clip space,
  // without perspective; depth runs -1 at min.z to 1 at max.z.
  static Matrix4 Orthographic(Vector3 min, Vector3 max);
  // Pixels with the origin at the top-left, y down, to clip space.
  static Matrix4 PixelProjection(float width, float height);
};

struct Matrix3 {
  std::array<float, 9> m{1, 0, 0, 0, 1, 0, 0, 0, 1};
  const float* data() const { return m.data(); }
  Vector3 operator*(Vector3 v) const {
    return {m[0] * v.x + m[3] * v.y + m[6] * v.z, m[1] * v.x + m[4] * v.y + m[7] * v.z,
            m[2] * v.x + m[5] * v.y + m[8] * v.z};
  }
  // The matrix that carries normals for TRS(·, rotation, scale): rotation times inverse scale (a
  // zero scale axis is treated as a tiny one, so normals stay finite).
  static Matrix3 Normal(Quaternion rotation, Vector3 scale);
};

}  // namespace engine::gl
