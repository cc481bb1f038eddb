#pragma once
// The shared random generator (xorshift128), seedable for reproducible play and tests.
//
//   Range(int min, int max)     min <= r < max   (max excluded; answers min when max <= min)
//   Range(float min, float max) min <= r <= max  (both ends included)
//   Value()                     0 <= r <= 1
//   InsideUnitSphere(x, y, z)   a point with length <= 1 (as a Vector3: math/RandomVectors.h)
// Main thread only.

#include <cstdint>

namespace engine {

namespace Random {
void InitState(uint32_t seed);
int Range(int min, int maxExclusive);
float Range(float min, float max);
float Value();
// Counts as one float draw.
void InsideUnitSphere(float& x, float& y, float& z);

// Counters for tests that assert how many numbers an operation drew.
struct DrawStats {
  uint64_t intDraws = 0;
  uint64_t floatDraws = 0;
  int lastIntMin = 0;
  int lastIntMax = 0;
};
const DrawStats& Stats();
void ResetStats();
}  // namespace Random

}  // namespace engine
