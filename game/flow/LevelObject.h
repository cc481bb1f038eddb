#pragma once
// LevelObject: the root component of every level template. It carries the level's tuning and,
// when the level instance starts, pushes it into the spawner, the runner and the belt.

namespace engine {
class TypeRegistry;
}

#include "engine/scene/Component.h"

class LevelObject : public engine::Component {
 public:
  float spawnTime = 2.f;      ///< seconds between two bag releases -> ElementSpawner::spawnTime
  float beltSpeed = 0.05f;    ///< belt advance per physics step -> Ground::speed (negated);
                              ///< times 50: the playback speed of "BeltStraight"'s animator
  float playerSpeed = 0.45f;  ///< runner step per physics step -> Player::speed

  // Pushes the tuning into the first spawner, runner and belt of the scene and the animator of
  // "BeltStraight"; a missing one is skipped.
  void Start() override;

  static void Register(engine::TypeRegistry& types);
};
