/*
 * Rotates vectors into and out of a transform's space, scatters them at random and replaces NaN
 * components, without keeping state of its own.
 */
#include "toolkit/core/Vector3Extensions.h"

#include <cmath>

#include "engine/core/Random.h"

namespace EngineExtensions {

using engine::Vector3;

Vector3 Vector3Extensions::LocalToWorld(Vector3 vector, const engine::Transform& transform) {
  return transform.rotation() * vector;
}

Vector3 Vector3Extensions::WorldToLocal(Vector3 vector, const engine::Transform& transform) {
  return transform.rotation().inverse() * vector;
}

Vector3 Vector3Extensions::JitterVector(Vector3 vector, float xJit, float yJit, float zJit) {
  const float rx = engine::Random::Range(-xJit, xJit);
  const float ry = engine::Random::Range(-yJit, yJit);
  const float rz = engine::Random::Range(-zJit, zJit);
  // A jitter above 1 can flip a sign: with xJit 2 and a draw of -1.5, x = 4 becomes -2.
  return {vector.x + rx * vector.x, vector.y + ry * vector.y, vector.z + rz * vector.z};
}

Vector3 Vector3Extensions::GetNaNSafeVector3(Vector3 v) {
  return {std::isnan(v.x) ? 0.f : v.x, std::isnan(v.y) ? 0.f : v.y, std::isnan(v.z) ? 0.f : v.z};
}

}  // namespace EngineExtensions
