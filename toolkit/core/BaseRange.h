#pragma once
// BaseRange<T>: a designer-edited pair of ends (`min`, `max`, saved in scene data) that code samples
// from, clamps to, and tests against.
//
// Nothing ties min to max and nothing reorders them; each range says what it does when they are
// the wrong way round. Get(time) clamps time to 0..1. The in-place Clamp takes the caller's variable
// through std::ref, which keeps it apart from the value form:
//     float v = range.Clamp(x);     // x unchanged
//     range.Clamp(std::ref(x));     // x clamped
// Random samples come from the engine's shared generator (main thread only).

#include <functional>

namespace EngineExtensions {

template <class T>
class BaseRange {
 public:
  T min{};
  T max{};

  virtual ~BaseRange() = default;

  virtual T Get(float time) const = 0;
  virtual T Get() const = 0;
  virtual T Clamp(T val) const = 0;
  virtual void Clamp(std::reference_wrapper<T> val) const = 0;
  virtual bool IsInRangeExclusive(T val) const = 0;
  virtual bool IsInRangeInclusive(T val) const = 0;

 protected:
  BaseRange() = default;
  BaseRange(const BaseRange&) = default;
  BaseRange& operator=(const BaseRange&) = default;
};

}  // namespace EngineExtensions
