#pragma once
// Division that answers a caller's default instead of failing on a zero divisor.

namespace EngineExtensions {

class MathExtensions {
 public:
  MathExtensions() = delete;

  // a / b, or defaultValue when b is 0 (either sign of zero).
  static float SafeDivide(float a, float b, float defaultValue = 0.f);
  // a / b truncated toward zero, or defaultValue when b is 0. The one quotient an int cannot hold,
  // INT_MIN / -1, saturates to INT_MAX instead of trapping.
  static int SafeDivide(int a, int b, int defaultValue = 0);
};

}  // namespace EngineExtensions
