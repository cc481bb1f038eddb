#include "toolkit/core/Easer.h"

#include <cmath>

#include "engine/data/TypeRegistry.h"
#include "engine/math/Mathf.h"

namespace EngineExtensions {

void Easer::SetDuration(float value) {
  duration = value;
  speed = 1.f / value;
}

void Easer::Init() {
  isInitialized = true;
  speed = 1.f / duration;
}

void Easer::Reset() {
  interpolatedValue = 0.f;
  time = 0.f;
}

bool Easer::Update(float deltaTime) {
  if (!isInitialized) Init();
  // An infinite speed (zero duration) times a zero frame time would make progress NaN for good.
  time = std::isinf(speed) ? 1.f : engine::Mathf::Clamp01(time + speed * deltaTime);
  interpolatedValue = Easing::Interpolate(time, easeType);
  return time < 1.f;
}

void Easer::Register(engine::TypeRegistry& types) {
  Easing::Register(types);
  types.Type<Easer>("Easer")
      .Field("time", &Easer::time)
      .Field("duration", &Easer::duration)
      .Field("easeType", &Easer::easeType);
}

}  // namespace EngineExtensions
