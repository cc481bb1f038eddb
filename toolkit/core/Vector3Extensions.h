#pragma once
// Vector helpers: turning directions between a transform's space and the world, relative random
// jitter, and clearing NaN components. Main thread only (JitterVector draws from the engine's shared
// random generator).

#include "engine/math/Vector3.h"
#include "engine/scene/Transform.h"

namespace EngineExtensions {

class Vector3Extensions {
 public:
  Vector3Extensions() = delete;

  // Rotated by the transform's world rotation (scale and position are not applied).
  static engine::Vector3 LocalToWorld(engine::Vector3 vector, const engine::Transform& transform);
  // Rotated by the inverse of the transform's world rotation.
  static engine::Vector3 WorldToLocal(engine::Vector3 vector, const engine::Transform& transform);

  // Each component c becomes c + r·c, with r uniform in [-jit, jit] (ends included) drawn for x,
  // then y, then z from the shared generator (three draws always). Relative: a zero component
  // stays zero and a jitter of 0.1 moves a component by up to ten percent either way.
  static engine::Vector3 JitterVector(engine::Vector3 vector, float xJit = 0.f, float yJit = 0.f,
                                      float zJit = 0.f);

  // Every NaN component replaced by 0; infinities are kept.
  static engine::Vector3 GetNaNSafeVector3(engine::Vector3 vector3);
};

}  // namespace EngineExtensions
