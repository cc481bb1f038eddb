#include "toolkit/core/MathUtils.h"

#include <cmath>

namespace EngineExtensions {

using engine::Quaternion;
using engine::Vector3;

Vector3 MathUtils::GetDirection(Vector3 target, Vector3 start, bool flatY) {
  Vector3 d = target - start;
  if (flatY) d.y = 0.f;
  return d.normalized();
}

Quaternion MathUtils::LookAt(Vector3 target, Vector3 start, bool flatY) {
  return Quaternion::LookRotation(GetDirection(target, start, flatY), Vector3::up());
}

std::vector<Vector3> MathUtils::GetCircularPositions(Vector3 startPosition, int initialAmount, float radius,
                                                     int step) {
  std::vector<Vector3> positions;
  const long long total = static_cast<long long>(initialAmount) * step;
  if (total < 1) return positions;
  positions.reserve(static_cast<size_t>(total));
  const float delta = 6.2831855f / static_cast<float>(total);
  const float distance = static_cast<float>(step) * radius * 2.f;
  // Each point is the sum of the forward and right axes of the rotation looking toward the angle,
  // which turns the ring by -45 degrees against the angle itself; the sign of radius flips both
  // the look direction and the distance, so it cancels out.
  float angle = 0.f;
  for (long long i = 0; i < total; ++i) {
    Quaternion q = Quaternion::LookRotation(Vector3(std::cos(angle) * radius, 0.f, std::sin(angle) * radius),
                                            Vector3::up());
    Vector3 n = (q * Vector3::forward() + q * Vector3::right()).normalized();
    positions.push_back(startPosition + n * distance);
    angle -= delta;
  }
  return positions;
}

}  // namespace EngineExtensions
