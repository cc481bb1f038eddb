#pragma once
// Frame pacing: how the window keeps to Application::targetFrameRate.
//
// A target of 0 or below means the default, 60 frames per second. With display synchronisation
// the buffer swap waits for the display; the pacer then only keeps frames from coming faster than
// the target, waiting until half a display refresh before the frame's due time so the swap still
// catches the refresh it is due at (a display of unknown rate counts as 60 Hz). Without it the
// pacer waits until the due time itself.
// Frame times given to the engine are the real time between frame starts, clamped to
// [kMinFrameTime, kMaxFrameTime] so a stall (a window drag, a breakpoint) does not become one
// huge step.

namespace engine {

inline constexpr int kDefaultFrameRate = 60;
inline constexpr float kMinFrameTime = 1.f / 1000.f;
inline constexpr float kMaxFrameTime = 0.25f;

struct PacingPlan {
  int frameRate = kDefaultFrameRate;  ///< the rate kept to
  double minFrameSeconds = 0.0;       ///< from one frame start to the next, at the least
};

PacingPlan PlanPacing(int targetFrameRate, int refreshRate, bool vsync);
float ClampFrameTime(double seconds);

}  // namespace engine
