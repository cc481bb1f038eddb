#pragma once
// Random vectors from the shared generator (core/Random.h), which knows no vector types.
// Main thread only.

#include "engine/core/Random.h"
#include "engine/math/Vector3.h"

namespace engine::Random {

// A point with length <= 1; one float draw.
inline Vector3 InsideUnitSphere() {
  Vector3 p;
  InsideUnitSphere(p.x, p.y, p.z);
  return p;
}

}  // namespace engine::Random
