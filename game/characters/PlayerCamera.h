#pragma once
// PlayerCamera: keeps the camera at the offset from the carrier it had when play began. The
// rotation stays as authored; no smoothing, no limits, all three axes follow.

#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace engine {
class TypeRegistry;
}
class Human;

class PlayerCamera : public engine::Component {
 public:
  engine::Ref<Human> human;  ///< the character to follow

  // offset = camera position - human position.
  void Start() override;
  // position = human position + offset.
  void Update() override;

  engine::Vector3 currentOffset() const { return offset; }

  // Fields human, offset (read-only: taken at start).
  static void Register(engine::TypeRegistry& types);

 private:
  engine::Vector3 offset;
};
