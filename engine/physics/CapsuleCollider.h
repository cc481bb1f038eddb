#pragma once
// CapsuleCollider: a cylinder with round caps along a local axis. `height` is end to end, caps
// included; a height below 2 * radius gives a ball.

#include "engine/physics/Collider.h"

namespace engine {

class CapsuleCollider final : public Collider {
 public:
  float radius = 0.5f;
  float height = 2.f;
  int direction = 1;  ///< 0: local x, 1: local y, 2: local z

  ShapeDesc shapeDesc() const override {
    ShapeDesc d;
    d.type = ShapeDesc::Type::Capsule;
    d.center = center;
    d.radius = radius;
    d.height = height;
    d.direction = direction;
    return d;
  }

  static void Register(TypeRegistry& types);  // Collider.cpp
};

}  // namespace engine
