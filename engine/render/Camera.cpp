/*
 * Finds the main camera and converts between screen pixels and world space for a perspective view
 * along the transform's local +z. ViewDirection turns a pixel into a camera-space direction, which
 * the two screen-to-world methods rotate and scale; WorldToScreenPoint does the inverse.
 */
#include "engine/render/Camera.h"

#include <cmath>

#include "engine/core/Screen.h"
#include "engine/data/TypeRegistry.h"
#include "engine/math/Mathf.h"
#include "engine/scene/Engine.h"

namespace engine {

Camera* Camera::main() {
  if (!Engine::HasCurrent()) return nullptr;
  // The usual case, read from the engine's live list without a scan: exactly one live camera is
  // tagged. With none (one may be enabled but not yet awake) or several (the first in hierarchy
  // order wins), the scene is searched.
  Camera* only = nullptr;
  int tagged = 0;
  for (Component* c : Engine::Current().LiveComponents(LiveKind::Camera))
    if (c->CompareTag("MainCamera")) only = static_cast<Camera*>(c), ++tagged;
  if (tagged == 1) return only;
  for (Camera* camera : FindObjectsOfType<Camera>())
    if (camera->enabled() && camera->CompareTag("MainCamera")) return camera;
  return nullptr;
}

float Camera::aspect() const {
  return static_cast<float>(Screen::width()) / static_cast<float>(Screen::height());
}
int Camera::pixelWidth() const {
  return Screen::width();
}
int Camera::pixelHeight() const {
  return Screen::height();
}

float Camera::TanHalfFov() const {
  // The field of view is vertical and in degrees: 90 gives tan(45°) = 1.
  return std::tan(fieldOfView * Mathf::Deg2Rad * 0.5f);
}

// Not normalised: z stays 1, so multiplying by a depth lands exactly on the plane at that depth.
// At 800x600 and 90 degrees, pixel (800, 300) gives (1.333, 0, 1).
Vector3 Camera::ViewDirection(float x, float y) const {
  float ndcX = 2.f * x / static_cast<float>(pixelWidth()) - 1.f;
  float ndcY = 2.f * y / static_cast<float>(pixelHeight()) - 1.f;
  float t = TanHalfFov();
  return {ndcX * t * aspect(), ndcY * t, 1.f};
}

Ray Camera::ScreenPointToRay(Vector3 screenPoint) const {
  const Transform& t = transform();
  Vector3 world = t.rotation() * ViewDirection(screenPoint.x, screenPoint.y);
  // Starts the ray on the near plane, not at the camera's position.
  return Ray(t.position() + world * nearClipPlane, world);
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screenPoint) const {
  const Transform& t = transform();
  // screenPoint.z is depth along the view axis, not distance; zero gives the camera's own
  // position.
  return t.position() + t.rotation() * (ViewDirection(screenPoint.x, screenPoint.y) * screenPoint.z);
}

Vector3 Camera::WorldToScreenPoint(Vector3 worldPosition) const {
  const Transform& t = transform();
  Vector3 local = t.rotation().inverse() * (worldPosition - t.position());
  const float w = static_cast<float>(pixelWidth()), h = static_cast<float>(pixelHeight());
  // A point level with the camera has no projection, and the divisions below would be by zero.
  if (local.z == 0.f) return {w * 0.5f, h * 0.5f, 0.f};
  float tanHalf = TanHalfFov();
  // Behind the camera local.z is negative and mirrors both axes, so callers must check the sign of
  // the returned z.
  float ndcX = local.x / (local.z * tanHalf * aspect());
  float ndcY = local.y / (local.z * tanHalf);
  return {(ndcX + 1.f) * 0.5f * w, (ndcY + 1.f) * 0.5f * h, local.z};
}

void Camera::Register(TypeRegistry& types) {
  types.Type<Camera>("Camera")
      .Field("fieldOfView", &Camera::fieldOfView)
      .Field("nearClipPlane", &Camera::nearClipPlane)
      .Field("farClipPlane", &Camera::farClipPlane)
      .Field("backgroundColor", &Camera::backgroundColor);
}

}  // namespace engine
