/*
 * Rotates the object about its y axis by rate times frame time, and adds up the degrees passed to
 * count turns.
 */
#include "Spinner.h"

#include <cmath>

#include <engine/core/Time.h>
#include <engine/math/Vector3.h>
#include <engine/scene/Transform.h>

void Spinner::Update() {
  const float step = degreesPerSecond * engine::Time::deltaTime();
  transform().Rotate(engine::Vector3(0.f, step, 0.f));
  // The absolute value makes backward turning count too. A step of 900 adds two turns and leaves
  // 180.
  angle_ += std::fabs(step);
  while (angle_ >= 360.f) {
    angle_ -= 360.f;
    ++turns;
  }
}

void Spinner::Register(engine::TypeRegistry& types) {
  types.Type<Spinner>("Spinner")
      .Field("degreesPerSecond", &Spinner::degreesPerSecond, engine::attr::Clamp(-3600.f, 3600.f))
      .Field("turns", &Spinner::turns, engine::attr::ReadOnly());
}
