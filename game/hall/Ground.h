#pragma once
// Ground: the belt's moving kinematic body. Disabled in the scene until play starts; from its start
// step on it moves `speed` along world z every physics step (move-position, so bags resting on it
// ride along by friction). With speed 0 it holds still; the routine never ends.

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Routine.h"

namespace engine {
class RigidBody;
class TypeRegistry;
}  // namespace engine

class Ground : public engine::Component {
 public:
  engine::Ref<engine::RigidBody> groundRB;  ///< the own rigid body, taken at start
  float speed = 0.01f;                      ///< world units per physics step along z

  void Start() override;
  engine::Routine GroundMoveRoutine();

  static void Register(engine::TypeRegistry& types);
};
