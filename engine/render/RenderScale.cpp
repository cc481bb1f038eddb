/*
 * Gathers frame times into windows and moves one index along a descending list of ratios. AddFrame
 * judges each full window and steps down or up; SetDeviceRatio rebuilds the ladder and failure
 * counts together, so the index fits both.
 */
#include "engine/render/RenderScale.h"

#include <algorithm>
#include <cmath>

namespace engine {

// deviceRatio_ starts at 0, so this call passes the equality check and fills the ladder.
RenderScale::RenderScale(Tuning tuning) : tuning_(tuning) { SetDeviceRatio(1.0); }

void RenderScale::SetDeviceRatio(double ratio) {
  if (!(ratio > 0.0)) ratio = 1.0;  // an unknown ratio (0, NaN) is a plain screen's
  if (ratio == deviceRatio_) return;
  deviceRatio_ = ratio;
  const float top = std::max(std::min(static_cast<float>(ratio), tuning_.maxRatio), tuning_.minRatio);
  ladder_.assign(1, top);
  for (float step : kSteps)
    if (step < top * 0.95f && step >= tuning_.minRatio) ladder_.push_back(step);  // no near-twin of the top
  failures_.assign(ladder_.size(), 0);
  step_ = 0;
  Restart();
}

void RenderScale::Restart() {
  sum_ = 0.0;
  frames_ = 0;
  shortFor_ = 0.0;
}

// Needs step_ above 0. With the default 3 seconds, two failures give 12, five or more 96.
double RenderScale::UpWait() const {
  const int failures = std::min(failures_[static_cast<size_t>(step_ - 1)], kMaxBackoff);
  return tuning_.upAfter * std::ldexp(1.0, failures);
}

bool RenderScale::AddFrame(double seconds) {
  if (!(seconds >= 0.0)) return false;
  if (seconds > tuning_.ignoreLonger) {  // a pause: this window says nothing
    // Unlike Restart, this keeps shortFor_, so a pause does not cancel progress upwards.
    sum_ = 0.0;
    frames_ = 0;
    return false;
  }
  sum_ += seconds;
  ++frames_;
  if (sum_ < tuning_.window || frames_ < kMinFrames) return false;
  const double mean = sum_ / frames_;
  const double judged = sum_;
  sum_ = 0.0;
  frames_ = 0;
  if (mean > tuning_.longFrame) {
    shortFor_ = 0.0;
    if (step_ + 1 >= static_cast<int>(ladder_.size())) return false;  // the lowest step stays
    ++failures_[static_cast<size_t>(step_)];
    ++step_;
    Restart();
    return true;
  }
  // A mean between the two limits also ends the short run.
  shortFor_ = mean < tuning_.shortFrame ? shortFor_ + judged : 0.0;
  if (step_ == 0 || shortFor_ < UpWait()) return false;
  --step_;
  Restart();
  return true;
}

}  // namespace engine
