#pragma once
// Directions, look rotations and rings of positions in the engine's left-handed, y-up space.
// Stateless; main thread only (as the engine types are).

#include <vector>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace EngineExtensions {

class MathUtils {
 public:
  MathUtils() = delete;

  // The unit direction from `start` to `target`; with flatY its height is dropped first. Points
  // closer than 0.00001 (after flattening) give the zero vector.
  static engine::Vector3 GetDirection(engine::Vector3 target, engine::Vector3 start, bool flatY);

  // The rotation looking along GetDirection(target, start, flatY) with world up; the identity when
  // that direction is zero.
  static engine::Quaternion LookAt(engine::Vector3 target, engine::Vector3 start, bool flatY);

  // initialAmount × step points on a horizontal circle of radius 2 × step × |radius| around
  // startPosition, all at its height, so successive steps give concentric, denser rings. Point k
  // lies at angle -π/4 - k·(2π / count) from +x (the first toward +x and -z, each next one
  // clockwise seen from above). No points when initialAmount × step < 1; a zero radius puts every
  // point at startPosition.
  static std::vector<engine::Vector3> GetCircularPositions(engine::Vector3 startPosition, int initialAmount,
                                                           float radius, int step);
};

}  // namespace EngineExtensions
