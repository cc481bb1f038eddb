/*
 * Evaluates min/max pairs of floats, ints and 2D or 3D vectors: by time, at random, by limiting a
 * value and by testing membership. The small helpers at the top do the arithmetic for one number,
 * and the vector ranges apply them to each axis separately. The range methods are const and keep
 * no state beyond the two ends, though the random draws go through the engine's generator. The
 * registration functions at the end describe the two ends of each range to the type registry.
 */
#include "toolkit/core/Ranges.h"

#include <limits>

#include "engine/core/Random.h"
#include "engine/data/TypeRegistry.h"
#include "engine/math/Mathf.h"

namespace EngineExtensions {

using engine::Vector2;
using engine::Vector3;

namespace {
// A NaN fails both comparisons and comes back unchanged. With reversed ends, such as lo 5 and hi
// 1, the value 3 gives 5 but 7 gives 1.
float ClampValue(float v, float lo, float hi) {
  if (v < lo) return lo;
  if (v > hi) return hi;
  return v;
}
int ClampValue(int v, int lo, int hi) {
  if (v < lo) return lo;
  if (v > hi) return hi;
  return v;
}
// Limiting time first prevents extrapolation: 10 to 20 gives 12.5 at 0.25 and 20 at 3. Reversed
// ends work too, so 20 to 10 at 0.25 gives 17.5.
float Interpolate(float lo, float hi, float time) {
  return lo + (hi - lo) * engine::Mathf::Clamp01(time);
}
}  // namespace

// ---- FloatRange ----
float FloatRange::Get(float time) const {
  return Interpolate(min, max, time);
}
float FloatRange::Get() const {
  return engine::Random::Range(min, max);
}
float FloatRange::Clamp(float val) const {
  return ClampValue(val, min, max);
}
// The caller must wrap the variable, as in Clamp(std::ref(x)). A plain Clamp(x) selects the
// by-value overload and leaves x as it was.
void FloatRange::Clamp(std::reference_wrapper<float> val) const {
  val.get() = Clamp(val.get());
}
// When min equals max no value passes here, while the inclusive test accepts exactly that one
// value.
bool FloatRange::IsInRangeExclusive(float val) const {
  return min < val && val < max;
}
bool FloatRange::IsInRangeInclusive(float val) const {
  return min <= val && val <= max;
}

// ---- IntRange ----
int IntRange::Get(float time) const {
  // A float holds whole numbers exactly only up to 16777216, so larger ends may be rounded even at
  // time 0 or 1.
  float v = Interpolate(static_cast<float>(min), static_cast<float>(max), time);
  // Near the ends of int the float can round past them; keep the cast defined.
  if (v >= 2147483648.f) return std::numeric_limits<int>::max();
  // The lowest int is exact as a float, so equality may go on to the cast; the highest int rounds
  // up to 2147483648, hence the >= in the upper test.
  if (v < -2147483648.f) return std::numeric_limits<int>::min();
  // Truncation moves negative results upward: -10 to 0 at 0.05 is -9.5 and gives -9.
  return static_cast<int>(v);
}
// For 0 to 3 this draws 0, 1 or 2, whereas Get(1) returns 3 and the inclusive test accepts 3.
int IntRange::Get() const {
  return engine::Random::Range(min, max);
}
int IntRange::Clamp(int val) const {
  return ClampValue(val, min, max);
}
void IntRange::Clamp(std::reference_wrapper<int> val) const {
  val.get() = Clamp(val.get());
}
bool IntRange::IsInRangeExclusive(int val) const {
  return min < val && val < max;
}
bool IntRange::IsInRangeInclusive(int val) const {
  return min <= val && val <= max;
}

// ---- Vector2Range ----
Vector2 Vector2Range::Get(float time) const {
  return {Interpolate(min.x, max.x, time), Interpolate(min.y, max.y, time)};
}
Vector2 Vector2Range::Get() const {
  // Each axis has its own draw, so points spread over the whole rectangle and not just its
  // diagonal. Reordering the draws would change the results of a seeded sequence.
  float x = engine::Random::Range(min.x, max.x);
  float y = engine::Random::Range(min.y, max.y);
  return {x, y};
}
Vector2 Vector2Range::Clamp(Vector2 val) const {
  return {ClampValue(val.x, min.x, max.x), ClampValue(val.y, min.y, max.y)};
}
void Vector2Range::Clamp(std::reference_wrapper<Vector2> val) const {
  val.get() = Clamp(val.get());
}
bool Vector2Range::IsInRangeExclusive(Vector2 v) const {
  return min.x < v.x && v.x < max.x && min.y < v.y && v.y < max.y;
}
bool Vector2Range::IsInRangeInclusive(Vector2 v) const {
  return min.x <= v.x && v.x <= max.x && min.y <= v.y && v.y <= max.y;
}

// ---- Vector3Range ----
Vector3 Vector3Range::Get(float time) const {
  return {Interpolate(min.x, max.x, time), Interpolate(min.y, max.y, time), Interpolate(min.z, max.z, time)};
}
Vector3 Vector3Range::Get() const {
  float x = engine::Random::Range(min.x, max.x);
  float y = engine::Random::Range(min.y, max.y);
  float z = engine::Random::Range(min.z, max.z);
  return {x, y, z};
}
// Axes are limited independently, which can change the vector's direction: in a box from 0 to 1,
// (2, 0.5, -1) becomes (1, 0.5, 0).
Vector3 Vector3Range::Clamp(Vector3 val) const {
  return {ClampValue(val.x, min.x, max.x), ClampValue(val.y, min.y, max.y), ClampValue(val.z, min.z, max.z)};
}
void Vector3Range::Clamp(std::reference_wrapper<Vector3> val) const {
  val.get() = Clamp(val.get());
}
bool Vector3Range::IsInRangeExclusive(Vector3 v) const {
  return min.x < v.x && v.x < max.x && min.y < v.y && v.y < max.y && min.z < v.z && v.z < max.z;
}
bool Vector3Range::IsInRangeInclusive(Vector3 v) const {
  return min.x <= v.x && v.x <= max.x && min.y <= v.y && v.y <= max.y && min.z <= v.z && v.z <= max.z;
}

// ---- registration ---------------------------------------------------------------------------------

void FloatRange::Register(engine::TypeRegistry& types) {
  // Both members are inherited through BaseRange, so these member pointers have the base class in
  // their type, and Field has to accept that.
  types.Type<FloatRange>("FloatRange").Field("min", &FloatRange::min).Field("max", &FloatRange::max);
}

void IntRange::Register(engine::TypeRegistry& types) {
  types.Type<IntRange>("IntRange").Field("min", &IntRange::min).Field("max", &IntRange::max);
}

void Vector2Range::Register(engine::TypeRegistry& types) {
  types.Type<Vector2Range>("Vector2Range").Field("min", &Vector2Range::min).Field("max", &Vector2Range::max);
}

void Vector3Range::Register(engine::TypeRegistry& types) {
  types.Type<Vector3Range>("Vector3Range").Field("min", &Vector3Range::min).Field("max", &Vector3Range::max);
}

}  // namespace EngineExtensions
