#pragma once
// A small serialisable ease runner: advances its own normalised progress by a frame time and keeps
// the eased value of it.
//
// Contract:
//   - Runs forward only. time stays within 0..1 after every Update; Update returns true while the
//     run goes on and false from the update that reaches 1 on (further updates leave it at 1).
//   - time, duration and easeType are the saved fields (scene data may set them). speed is a cache
//     of 1 / duration, recomputed on the first Update after loading, so set the duration at run
//     time through SetDuration, which takes effect from the next Update and keeps the progress.
//   - A zero duration completes the run on its first Update, whatever the frame time.
// Owned by its holder; main thread only.

#include "toolkit/core/Easing.h"

namespace engine {
class TypeRegistry;
}  // namespace engine

namespace EngineExtensions {

class Easer {
 public:
  // Saved fields.
  float time = 0.f;      // normalised progress
  float duration = 1.f;  // seconds (or the caller's time unit) for a full run
  Easing::EaseType easeType = Easing::EaseType::Linear;

  float InterpolatedValue() const { return interpolatedValue; }
  Easing::EaseType EaseType() const { return easeType; }
  void SetEaseType(Easing::EaseType value) { easeType = value; }
  float Duration() const { return duration; }
  // Stores the duration and its speed at once; does not count as initialisation.
  void SetDuration(float value);
  float Time() const { return time; }

  void Init();
  // Back to the start: progress and value 0; duration, speed and curve stay.
  void Reset();
  bool Update(float deltaTime);

  // A record of its saved fields: time, duration, easeType.
  static void Register(engine::TypeRegistry& types);

 private:
  float speed = 1.f;  // 1 / duration, not saved
  bool isInitialized = false;
  float interpolatedValue = 0.f;
};

}  // namespace EngineExtensions
