#pragma once
// An infinite plane: the points p with Dot(normal, p) + distance == 0. The normal is kept at unit
// length (a zero normal stays zero and makes a plane that no ray meets).

#include <ostream>

#include "engine/math/Mathf.h"
#include "engine/math/Ray.h"
#include "engine/math/Vector3.h"

namespace engine {

struct Plane {
  Vector3 normal = Vector3::up();
  float distance = 0.f;

  constexpr Plane() = default;
  // The plane through `inPoint` facing `inNormal`.
  Plane(Vector3 inNormal, Vector3 inPoint) : normal(inNormal.normalized()) {
    distance = -Vector3::Dot(normal, inPoint);
  }
  // The plane facing `inNormal` at signed distance -d from the origin along the normal.
  Plane(Vector3 inNormal, float d) : normal(inNormal.normalized()), distance(d) {}

  // Signed: positive on the side the normal points to.
  float GetDistanceToPoint(Vector3 point) const { return Vector3::Dot(normal, point) + distance; }
  bool GetSide(Vector3 point) const { return GetDistanceToPoint(point) > 0.f; }
  Vector3 ClosestPointOnPlane(Vector3 point) const { return point - normal * GetDistanceToPoint(point); }

  // Where the ray's line meets the plane: `enter` is the distance along the ray (negative when the
  // plane lies behind the origin). Answers true only for a hit in front of the origin. A ray
  // parallel to the plane (approximately) gives enter = 0 and false.
  bool Raycast(const Ray& ray, float& enter) const {
    float along = Vector3::Dot(ray.direction, normal);
    float toPlane = -Vector3::Dot(ray.origin, normal) - distance;
    if (Mathf::Approximately(along, 0.f)) {
      enter = 0.f;
      return false;
    }
    enter = toPlane / along;
    return enter > 0.f;
  }
};

inline std::ostream& operator<<(std::ostream& os, const Plane& p) {
  return os << "(normal:" << p.normal << ", distance:" << p.distance << ")";
}

}  // namespace engine
