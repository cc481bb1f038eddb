#pragma once
// The four concrete value ranges. t below is time clamped to 0..1.
//
//   FloatRange    Get(time) = min + (max - min) * t;  Get() uniform with both ends included.
//   IntRange      Get(time) = the float min + (max - min) * t truncated toward zero (so 0..10 at
//                 0.99 is 9); Get() uniform with min included and max excluded.
//   Vector2Range, Vector3Range
//                 per component as FloatRange; Get() draws x, then y (then z).
//
// Clamp: below min gives min, else above max gives max, else the value (per component for the
// vectors). IsInRangeExclusive: min < v < max; IsInRangeInclusive: min <= v <= max (for the
// vectors, every component).
//
// With min > max: FloatRange.Get() still answers a value between the two ends; IntRange.Get()
// answers min, as it does when min == max (no number is drawn then). Clamp tests min first, so a
// value below min comes back as min even then.

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "toolkit/core/BaseRange.h"

namespace engine {
class TypeRegistry;
}  // namespace engine

namespace EngineExtensions {

class FloatRange : public BaseRange<float> {
 public:
  FloatRange() = default;
  static void Register(engine::TypeRegistry& types);  // a record of min and max
  float Get(float time) const override;
  float Get() const override;
  float Clamp(float val) const override;
  void Clamp(std::reference_wrapper<float> val) const override;
  bool IsInRangeExclusive(float val) const override;
  bool IsInRangeInclusive(float val) const override;
};

class IntRange : public BaseRange<int> {
 public:
  IntRange() = default;
  static void Register(engine::TypeRegistry& types);  // a record of min and max
  int Get(float time) const override;
  int Get() const override;
  int Clamp(int val) const override;
  void Clamp(std::reference_wrapper<int> val) const override;
  bool IsInRangeExclusive(int val) const override;
  bool IsInRangeInclusive(int val) const override;
};

class Vector2Range : public BaseRange<engine::Vector2> {
 public:
  Vector2Range() = default;
  static void Register(engine::TypeRegistry& types);  // a record of min and max
  engine::Vector2 Get(float time) const override;
  engine::Vector2 Get() const override;
  engine::Vector2 Clamp(engine::Vector2 val) const override;
  void Clamp(std::reference_wrapper<engine::Vector2> val) const override;
  bool IsInRangeExclusive(engine::Vector2 val) const override;
  bool IsInRangeInclusive(engine::Vector2 val) const override;
};

class Vector3Range : public BaseRange<engine::Vector3> {
 public:
  Vector3Range() = default;
  static void Register(engine::TypeRegistry& types);  // a record of min and max
  engine::Vector3 Get(float time) const override;
  engine::Vector3 Get() const override;
  engine::Vector3 Clamp(engine::Vector3 val) const override;
  void Clamp(std::reference_wrapper<engine::Vector3> val) const override;
  bool IsInRangeExclusive(engine::Vector3 val) const override;
  bool IsInRangeInclusive(engine::Vector3 val) const override;
};

}  // namespace EngineExtensions
