#pragma once
// The clock of the running engine: game time and frame counts as the engine advances them. The
// engine owns it; Time.h reads it; modules read it through Engine::clock().

#include <cstdint>

namespace engine {

// Seconds: two game times closer than this count as equal. Times are sums of float frame and step
// durations, so a boundary reached exactly on paper (a 0.02 s step after 0.02 s) can land a
// rounding error short; every comparison of a time against a boundary allows for it.
inline constexpr double kTimeEpsilon = 1e-9;

struct Clock {
  double time = 0.0;               ///< scaled seconds since start, constant within a frame
  double unscaledTime = 0.0;       ///< unscaled seconds since start
  float deltaTime = 0.f;           ///< scaled duration of this frame
  float unscaledDeltaTime = 0.f;   ///< duration of this frame as given to Step
  float timeScale = 1.f;
  float fixedDeltaTime = 0.02f;    ///< scaled seconds per physics step
  float maximumDeltaTime = 1.f / 3.f;  ///< a longer frame is counted as this long
  double fixedTime = 0.0;          ///< scaled time of the last physics step
  uint64_t frameCount = 0;         ///< frames begun so far (1 during the first frame)
  uint64_t fixedStepCount = 0;
  int targetFrameRate = -1;        ///< -1: the platform default (the window honours it)
};

}  // namespace engine
