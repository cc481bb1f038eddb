#pragma once
// BoxCollider: an axis-aligned box in its object's local frame.

#include "engine/physics/Collider.h"

namespace engine {

class BoxCollider final : public Collider {
 public:
  Vector3 size = Vector3::one();  ///< edge lengths, before the transform's scale

  ShapeDesc shapeDesc() const override {
    ShapeDesc d;
    d.type = ShapeDesc::Type::Box;
    d.center = center;
    d.size = size;
    return d;
  }

  static void Register(TypeRegistry& types);  // Collider.cpp
};

}  // namespace engine
