/*
 * Compares two horizontal measures: the gap between a still collider's footprint and the runner's
 * `limits` rectangle, and how far the runner sticks out sideways. OutOfReach builds the footprint
 * and the gap, then asks SideReach, which takes the widest result of SideReachOf over the runner's
 * colliders. Where a shape is awkward the sizes are rounded up, which can only make a target look
 * nearer. Nothing is kept between calls.
 */
#include "game/characters/Reach.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/physics/Collider.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "game/characters/Player.h"

using namespace engine;

namespace {

// Takes the scale's absolute value, so a mirrored object still gives positive sizes. The lost sign
// does no harm to a centre in SideReachOf, where only its distance from the origin is used.
Vector3 Scaled(Vector3 v, Vector3 scale) {
  return Vector3(v.x * std::fabs(scale.x), v.y * std::fabs(scale.y), v.z * std::fabs(scale.z));
}

// Sideways reach of one collider of a runner, from the runner's origin, in any facing.
float SideReachOf(const Collider& collider, Vector3 scale) {
  const ShapeDesc shape = collider.shapeDesc();
  const Vector3 c = Scaled(shape.center, scale);
  // Turning about y swings the centre round a circle of this radius: a centre at (0.3, 1, 0.4)
  // with scale 1 gives 0.5.
  const float offset = std::sqrt(c.x * c.x + c.z * c.z);
  const float across = std::max(std::fabs(scale.x), std::fabs(scale.z));
  switch (shape.type) {
    case ShapeDesc::Type::Sphere:
      return offset + shape.radius * std::max(across, std::fabs(scale.y));
    case ShapeDesc::Type::Capsule:
      // Direction 1 is the y axis: the capsule stands, so its height adds nothing sideways.
      if (shape.direction == 1) return offset + shape.radius * across;
      // Lying: the half length along its axis, caps included.
      return offset + std::max(shape.radius * across, 0.5f * shape.height * across);
    case ShapeDesc::Type::Box:
    default: {
      const Vector3 half = Scaled(shape.size, scale) * 0.5f;
      // Half the diagonal of the box's base, the farthest a corner gets in any facing.
      return offset + std::sqrt(half.x * half.x + half.z * half.z);
    }
  }
}

}  // namespace

float SideReach(const Player& runner) {
  float reach = 0.f;
  const SceneObject& object = runner.sceneObject();
  const Vector3 scale = object.transform().lossyScale();
  for (const std::unique_ptr<Component>& component : object.components()) {
    const auto* collider = dynamic_cast<const Collider*>(component.get());
    // Triggers and disabled colliders do not stop against a bag, so they must not widen the reach.
    if (!collider || collider->isTrigger || !collider->enabled()) continue;
    reach = std::max(reach, SideReachOf(*collider, scale));
  }
  return reach;
}

bool OutOfReach(const Player& runner, const Collider& target) {
  const Transform& pose = target.transform();
  const ShapeDesc shape = target.shapeDesc();
  const Vector3 scale = pose.lossyScale();
  // The footprint: the world-aligned box around the shape as it now lies.
  Vector3 half;
  switch (shape.type) {
    case ShapeDesc::Type::Box:
      half = Scaled(shape.size, scale) * 0.5f;
      break;
    case ShapeDesc::Type::Sphere:
    case ShapeDesc::Type::Capsule:
    default: {
      // Rounded shapes become a cube around their longest half. Rotating that cube below can
      // enlarge it further, which errs toward "reachable".
      const float r = shape.type == ShapeDesc::Type::Sphere ? shape.radius : std::max(shape.radius, 0.5f * shape.height);
      const float s = std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
      half = Vector3(r * s, r * s, r * s);
      break;
    }
  }
  const Quaternion rotation = pose.rotation();
  const Vector3 ax = rotation * Vector3(half.x, 0.f, 0.f);
  const Vector3 ay = rotation * Vector3(0.f, half.y, 0.f);
  const Vector3 az = rotation * Vector3(0.f, 0.f, half.z);
  // Summing the absolute parts of the three turned half axes gives the world-aligned half size.
  // Half sizes 1 (x) and 0.5 (z) turned 90 degrees about y give extentX 0.5 and extentZ 1.
  const float extentX = std::fabs(ax.x) + std::fabs(ay.x) + std::fabs(az.x);
  const float extentZ = std::fabs(ax.z) + std::fabs(ay.z) + std::fabs(az.z);
  const Vector3 middle = pose.TransformPoint(shape.center);

  const Vector4& limits = runner.limits;
  // `limits` holds min x, max x, min z, max z. With max x 2, a middle at 3.5 and extent 0.5, the
  // gap is 3 - 2 = 1; an overlap gives 0.
  const float gapX = std::max({limits.x - (middle.x + extentX), (middle.x - extentX) - limits.y, 0.f});
  const float gapZ = std::max({limits.z - (middle.z + extentZ), (middle.z - extentZ) - limits.w, 0.f});
  const float reach = SideReach(runner) + kReachSlack;
  // Both sides are non-negative, so comparing squares gives the same answer without a root.
  return gapX * gapX + gapZ * gapZ > reach * reach;
}
