#pragma once
// Turning a screen point into a point on a world plane through a camera.
//
// Screen points are in pixels with the camera's conventions (engine/render/Camera.h). The answer
// is where the ray's line meets the plane, whether or not that counts as a hit: a plane behind the
// camera gives the point behind it, and a ray parallel to the plane gives the ray's origin (on the
// camera's near plane).

#include "engine/math/Vector3.h"
#include "engine/render/Camera.h"

namespace EngineExtensions {

class CameraExtensions {
 public:
  CameraExtensions() = delete;

  // On the plane of constant z (normal (0, 0, 1) through (0, 0, z)).
  static engine::Vector3 GetWorldPositionOnPlane(const engine::Camera& camera, engine::Vector3 screenPosition,
                                                 float z);
  // On the plane through inPoint facing inNormal (which need not be unit length).
  static engine::Vector3 GetWorldPositionOnPlane(const engine::Camera& camera, engine::Vector3 screenPosition,
                                                 engine::Vector3 inNormal, engine::Vector3 inPoint);
};

}  // namespace EngineExtensions
