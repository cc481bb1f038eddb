#pragma once
// Camera: a perspective view of the scene from its object's transform, drawn by the window.
//
// Conventions:
//   - The camera looks along its transform's forward (+z), with its up as the screen's up.
//   - Screen points are in pixels of the whole screen (Screen.h): (0, 0) is the bottom-left
//     corner, x grows to the right and y upwards. Where a screen point has a z, it is the distance
//     in world units in front of the camera, measured along its forward.
//   - fieldOfView is the vertical angle in degrees; the horizontal one follows from aspect(),
//     the screen's width over its height, read anew on every use.
// Main thread only.

#include "engine/math/Color.h"
#include "engine/math/Ray.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"

namespace engine {

class TypeRegistry;

class Camera : public Component {
 public:
  Camera() { SetLiveKind(LiveKind::Camera); }

  float fieldOfView = 60.f;                                 ///< vertical, degrees, in (0, 180)
  float nearClipPlane = 0.3f;                               ///< world units in front of the camera
  float farClipPlane = 1000.f;                              ///< world units in front of the camera
  Color backgroundColor = Color(0.19f, 0.30f, 0.47f, 1.f);  ///< what the window clears to

  // The first enabled camera on an active object tagged "MainCamera", in hierarchy order; nullptr
  // when there is none.
  static Camera* main();

  float aspect() const;
  int pixelWidth() const;
  int pixelHeight() const;

  // The ray from the near plane through a screen point (its z is ignored), away from the camera.
  Ray ScreenPointToRay(Vector3 screenPoint) const;
  // The world point at screenPoint.z in front of the camera under the screen point.
  Vector3 ScreenToWorldPoint(Vector3 screenPoint) const;
  // The screen point of a world position; z is its distance in front of the camera (negative
  // behind it, where x and y are mirrored). A point in the camera's own plane (z = 0) maps to the
  // screen's centre.
  Vector3 WorldToScreenPoint(Vector3 worldPosition) const;

  static void Register(TypeRegistry& types);

 private:
  // The camera-space direction (z = 1) through a screen point.
  Vector3 ViewDirection(float x, float y) const;
  float TanHalfFov() const;
};

}  // namespace engine
