/*
 * Guards float and int division by testing the divisor before dividing.
 */
#include "toolkit/core/MathExtensions.h"

#include <limits>

namespace EngineExtensions {

float MathExtensions::SafeDivide(float a, float b, float defaultValue) {
  return b == 0.f ? defaultValue : a / b;
}

int MathExtensions::SafeDivide(int a, int b, int defaultValue) {
  if (b == 0) return defaultValue;
  // With a 32-bit int the true quotient is 2147483648, one above INT_MAX.
  if (b == -1 && a == std::numeric_limits<int>::min()) return std::numeric_limits<int>::max();
  return a / b;
}

}  // namespace EngineExtensions
