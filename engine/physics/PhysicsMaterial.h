#pragma once
// PhysicsMaterial: the surface of a collider.
//
// Two touching surfaces combine by multiplying: friction 0.6 on 0.6 acts as 0.36, and a bounciness
// of 0 on either side gives no bounce. A body made of several colliders takes the material of its
// first solid collider.

namespace engine {

class TypeRegistry;

struct PhysicsMaterial {
  float friction = 0.6f;   ///< Coulomb friction coefficient, >= 0
  float bounciness = 0.f;  ///< restitution, 0 (no bounce) .. 1 (elastic)

  constexpr bool operator==(const PhysicsMaterial&) const = default;

  static void Register(TypeRegistry& types);  // Collider.cpp
};

}  // namespace engine
