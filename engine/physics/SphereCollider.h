#pragma once
// SphereCollider: a ball; under a non-uniform scale it takes the largest axis.

#include "engine/physics/Collider.h"

namespace engine {

class SphereCollider final : public Collider {
 public:
  float radius = 0.5f;

  ShapeDesc shapeDesc() const override {
    ShapeDesc d;
    d.type = ShapeDesc::Type::Sphere;
    d.center = center;
    d.radius = radius;
    return d;
  }

  static void Register(TypeRegistry& types);  // Collider.cpp
};

}  // namespace engine
