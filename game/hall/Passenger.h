#pragma once
// Passenger: one waiting traveller, the root component of a passenger template. Created by its
// section as a child of the section's stay point; served by the carrier, then it walks out:
//   | t from CollectRoutine | move (local to the stay point)          | turn (0.5 s, out-quad) |
//   |-----------------------|-----------------------------------------|------------------------|
//   | 0 .. 2 s              | x to -9 (in-out-sine)                   | to (0, -90, 0)         |
//   | 2 .. 6 s              | z to -18 (in-out-sine)                  | to (0, 180, 0)         |
//   | 11 s                  | destroyed with its children (the bag in its hand)               |

#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Routine.h"
#include "engine/scene/SceneObject.h"

namespace engine {
class Animator;
class TypeRegistry;
}  // namespace engine

class Passenger : public engine::Component {
 public:
  engine::Ref<engine::SceneObject> handPos;  ///< the hand; a received bag is attached to it
  engine::Ref<engine::Animator> animator;    ///< taken at start from the own object
  std::string color;                         ///< the section's colour key; matching does not use it

  void Awake() override;
  void Start() override;
  engine::Routine CollectRoutine();

  static void Register(engine::TypeRegistry& types);
};
