/*
 * Casts a ray through a screen point and returns the point where its line crosses a plane. Both
 * public forms only build the plane and share OnPlane.
 */
#include "toolkit/core/CameraExtensions.h"

#include "engine/math/Plane.h"

namespace EngineExtensions {

using engine::Vector3;

namespace {
Vector3 OnPlane(const engine::Camera& camera, Vector3 screenPosition, const engine::Plane& plane) {
  engine::Ray ray = camera.ScreenPointToRay(screenPosition);
  // The distance may be negative. A ray from (0, 0, -10) along +z to the plane z = 5 gets 15,
  // hence (0, 0, 5).
  float distance = 0.f;
  plane.Raycast(ray, distance);  // the hit flag is not wanted: behind the camera counts too
  return ray.GetPoint(distance);
}
}  // namespace

Vector3 CameraExtensions::GetWorldPositionOnPlane(const engine::Camera& camera, Vector3 screenPosition,
                                                  float z) {
  return OnPlane(camera, screenPosition, engine::Plane(Vector3::forward(), Vector3(0.f, 0.f, z)));
}

Vector3 CameraExtensions::GetWorldPositionOnPlane(const engine::Camera& camera, Vector3 screenPosition,
                                                  Vector3 inNormal, Vector3 inPoint) {
  return OnPlane(camera, screenPosition, engine::Plane(inNormal, inPoint));
}

}  // namespace EngineExtensions
