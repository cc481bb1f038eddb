/*
 * Steps one shared four-word xorshift state and shapes its 32-bit results into whole numbers,
 * floats and points. The drawing functions share that state, so one extra draw shifts the results
 * of later ones. Seeding leaves the counters alone, and resetting the counters leaves the sequence
 * alone.
 */
#include "engine/core/Random.h"

namespace engine::Random {

namespace {
struct State {
  uint32_t x = 123456789, y = 362436069, z = 521288629, w = 88675123;
  DrawStats stats;
} g_state;

uint32_t Next() {
  uint32_t t = g_state.x ^ (g_state.x << 11);
  g_state.x = g_state.y;
  g_state.y = g_state.z;
  g_state.z = g_state.w;
  g_state.w = g_state.w ^ (g_state.w >> 19) ^ (t ^ (t >> 8));
  return g_state.w;
}

// A float in [0, 1], both ends reachable.
float Unit() { return static_cast<float>(Next() & 0x7FFFFFu) / static_cast<float>(0x7FFFFFu); }
}  // namespace

void InitState(uint32_t seed) {
  // Spread the seed over the four words (the usual multiplier from Knuth's MMIX), never all zero.
  g_state.x = seed;
  g_state.y = g_state.x * 1812433253u + 1u;
  g_state.z = g_state.y * 1812433253u + 1u;
  g_state.w = g_state.z * 1812433253u + 1u;
  if ((g_state.x | g_state.y | g_state.z | g_state.w) == 0) g_state.w = 88675123;
}

int Range(int min, int maxExclusive) {
  g_state.stats.intDraws++;
  g_state.stats.lastIntMin = min;
  g_state.stats.lastIntMax = maxExclusive;
  // An empty range is counted above but takes no step of the generator.
  if (maxExclusive <= min) return min;
  // 64 bits hold even the widest span, 4294967295. Range(-2, 3) has span 5, so a draw of 13 gives
  // -2 + 3 = 1.
  uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - min);
  return static_cast<int>(min + static_cast<int64_t>(Next() % span));
}

float Range(float min, float max) {
  g_state.stats.floatDraws++;
  return min + (max - min) * Unit();
}

float Value() {
  g_state.stats.floatDraws++;
  return Unit();
}

void InsideUnitSphere(float& x, float& y, float& z) {
  g_state.stats.floatDraws++;
  // Points of the cube outside the ball are drawn again, such as (0.9, 0.9, 0.1) with 1.63, so the
  // number of generator steps varies.
  for (;;) {
    x = Unit() * 2.f - 1.f;
    y = Unit() * 2.f - 1.f;
    z = Unit() * 2.f - 1.f;
    if (x * x + y * y + z * z <= 1.f) return;
  }
}

const DrawStats& Stats() { return g_state.stats; }
void ResetStats() { g_state.stats = {}; }

}  // namespace engine::Random
