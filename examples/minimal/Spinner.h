#pragma once
// Spinner: turns its object about the vertical axis at a steady rate, and counts whole turns.

#include <engine/data/TypeRegistry.h>
#include <engine/scene/Component.h>

class Spinner : public engine::Component {
 public:
  float degreesPerSecond = 90.f;  ///< turning rate; negative turns the other way
  int turns = 0;                  ///< whole turns made since the scene started (read-only)

  void Update() override;

  static void Register(engine::TypeRegistry& types);

 private:
  float angle_ = 0.f;  // degrees turned since the last whole turn
};
