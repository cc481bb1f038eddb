#pragma once
// The toolkit's own stateless ease curves, independent of the engine's tweening curves.
//
// Contract:
//   - p is normalised progress: 0 at the start, 1 at the end. Every curve gives 0 at 0 and 1 at 1
//     (within single-precision error). Inputs outside 0..1 are NOT clamped: the formulas apply as
//     they stand, and the circular curves give NaN where their root's argument is negative.
//   - All arithmetic is single precision (float sin/cos/sqrt/exp2). In-out curves split on the
//     strict test p < 0.5, so p = 0.5 takes the second half.
//   - Back curves overshoot through p^3 - p*sin(pi*p); elastic curves use the angular factor
//     13*pi/2 with the envelope 2^(10*(p - 1)).
//   - Interpolate(p, type) treats Linear and any value outside 1..30 as the identity.
// Pure functions, no shared state.

namespace engine {
class TypeRegistry;
}  // namespace engine

namespace EngineExtensions {

class Easing {
 public:
  // The numbers are stable: scene data writes the names but also reads the numbers.
  enum class EaseType : int {
    Linear = 0,
    QuadraticEaseIn = 1,
    QuadraticEaseOut = 2,
    QuadraticEaseInOut = 3,
    CubicEaseIn = 4,
    CubicEaseOut = 5,
    CubicEaseInOut = 6,
    QuarticEaseIn = 7,
    QuarticEaseOut = 8,
    QuarticEaseInOut = 9,
    QuinticEaseIn = 10,
    QuinticEaseOut = 11,
    QuinticEaseInOut = 12,
    SineEaseIn = 13,
    SineEaseOut = 14,
    SineEaseInOut = 15,
    CircularEaseIn = 16,
    CircularEaseOut = 17,
    CircularEaseInOut = 18,
    ExponentialEaseIn = 19,
    ExponentialEaseOut = 20,
    ExponentialEaseInOut = 21,
    ElasticEaseIn = 22,
    ElasticEaseOut = 23,
    ElasticEaseInOut = 24,
    BackEaseIn = 25,
    BackEaseOut = 26,
    BackEaseInOut = 27,
    BounceEaseIn = 28,
    BounceEaseOut = 29,
    BounceEaseInOut = 30,
  };

  Easing() = delete;

  // The curve of easeType at p.
  static float Interpolate(float p, EaseType easeType);

  // Registers EaseType (written by its enumerator names).
  static void Register(engine::TypeRegistry& types);

  // Advances a caller-held progress by deltaTime / duration (backwards when reverse), clamps it to
  // 0..1, writes it back to currentTime and returns its eased value. A zero duration is a run of
  // no length: progress goes straight to its end (1, or 0 when reverse).
  static float Interpolate(float& currentTime, float duration, float deltaTime, bool reverse = false,
                           EaseType easeType = EaseType::Linear);

  static float Linear(float p);

  static float QuadraticEaseIn(float p);
  static float QuadraticEaseOut(float p);
  static float QuadraticEaseInOut(float p);

  static float CubicEaseIn(float p);
  static float CubicEaseOut(float p);
  static float CubicEaseInOut(float p);

  static float QuarticEaseIn(float p);
  static float QuarticEaseOut(float p);
  static float QuarticEaseInOut(float p);

  static float QuinticEaseIn(float p);
  static float QuinticEaseOut(float p);
  static float QuinticEaseInOut(float p);

  static float SineEaseIn(float p);
  static float SineEaseOut(float p);
  static float SineEaseInOut(float p);

  static float CircularEaseIn(float p);
  static float CircularEaseOut(float p);
  static float CircularEaseInOut(float p);

  // In is exactly 0 only at p == 0 and jumps to 2^-10 just above it; Out (and InOut at either end)
  // returns p itself when p is approximately 1 (or 0) by the engine's approximate comparison.
  static float ExponentialEaseIn(float p);
  static float ExponentialEaseOut(float p);
  static float ExponentialEaseInOut(float p);

  static float ElasticEaseIn(float p);
  static float ElasticEaseOut(float p);
  static float ElasticEaseInOut(float p);

  static float BackEaseIn(float p);
  static float BackEaseOut(float p);
  static float BackEaseInOut(float p);

  static float BounceEaseIn(float p);
  // Four parabolic arcs split at 4/11, 8/11 and 9/10 (strict tests, in that order).
  static float BounceEaseOut(float p);
  static float BounceEaseInOut(float p);

 private:
  static constexpr float PI = 3.1415927f;
  static constexpr float HALF_PI = 1.5707964f;
};

}  // namespace EngineExtensions
