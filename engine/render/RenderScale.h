#pragma once
// RenderScale: how many drawing-buffer pixels a page draws per CSS pixel, chosen from a short
// ladder by how long its frames take. The browser page (engine/web/WebSystem.h) sizes its canvas
// with it, so a phone with 3 device pixels per CSS pixel and a software GL still plays smoothly.
//
//   ladder     the device pixel ratio capped at Tuning::maxRatio, then the fixed steps below it
//              (kSteps) down to Tuning::minRatio; a new device ratio restarts at the top.
//   down       a window of at least Tuning::window seconds (and kMinFrames frames) whose mean frame
//              is longer than Tuning::longFrame goes one step down.
//   up         frames whose mean stays shorter than Tuning::shortFrame for long enough go one step
//              up. Long enough is Tuning::upAfter seconds, doubled for every time the step above
//              has already been left for being too slow (at most 2^kMaxBackoff times): a step
//              that failed is tried again ever more rarely, so the picture does not pump.
//   pauses     a frame longer than Tuning::ignoreLonger (a hidden tab, a stall while loading) says
//              nothing about drawing: it starts the window afresh. So does every change of step,
//              since the first frames at a new size are not typical.
// Times are real seconds. Plain state, no clock of its own; main thread.

#include <cstddef>
#include <vector>

namespace engine {

class RenderScale {
 public:
  struct Tuning {
    float maxRatio = 2.f;             ///< cap of the device pixel ratio; a phone's 3 shows no more
    float minRatio = 0.5f;            ///< the lowest step, in drawing-buffer pixels per CSS pixel
    double longFrame = 1.0 / 50.0;    ///< seconds: a window slower than 50 frames a second steps down
    double shortFrame = 1.0 / 57.0;   ///< seconds: frames as fast as this (a 60 Hz display kept up with) may step up
    double window = 0.5;              ///< seconds of frames judged at once on the way down
    double upAfter = 3.0;             ///< seconds of short frames before the first try of a step up
    double ignoreLonger = 0.25;       ///< seconds: a longer frame is a pause, not a slow frame
  };
  // The steps below the capped device ratio, in drawing-buffer pixels per CSS pixel.
  static constexpr float kSteps[] = {1.5f, 1.25f, 1.f, 0.85f, 0.7f, 0.6f, 0.5f};
  static constexpr int kMinFrames = 5;
  static constexpr int kMaxBackoff = 5;

  explicit RenderScale(Tuning tuning);
  RenderScale() : RenderScale(Tuning{}) {}

  // The device's pixels per CSS pixel. A change rebuilds the ladder and starts at its top.
  void SetDeviceRatio(double ratio);
  // One frame's real duration. Answers true when the ratio changed.
  bool AddFrame(double seconds);

  // Drawing-buffer pixels per CSS pixel now.
  float ratio() const { return ladder_[static_cast<size_t>(step_)]; }
  // 0 at the top of the ladder, one more per step down.
  int step() const { return step_; }
  const std::vector<float>& ladder() const { return ladder_; }

 private:
  void Restart();
  double UpWait() const;

  Tuning tuning_;
  double deviceRatio_ = 0.0;
  std::vector<float> ladder_;
  std::vector<int> failures_;  // per step: how often it was left for being too slow
  int step_ = 0;
  double sum_ = 0.0;           // seconds in the window
  int frames_ = 0;             // frames in the window
  double shortFor_ = 0.0;      // seconds of windows in a row whose frames were short
};

}  // namespace engine
