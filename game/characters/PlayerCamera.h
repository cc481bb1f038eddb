#pragma once
// PlayerCamera: keeps the camera at the offset from the carrier it had when play began. The
// rotation stays as authored; no smoothing, all three axes follow.
//
// With `limited` set, the position that follows is then held inside `limits` (least x, greatest x,
// least z, greatest z of the camera's own world position), so the picture stops at the hall's
// edges instead of sliding past its back wall or its front. Off by default: the camera then
// follows without limits.

#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace engine {
class TypeRegistry;
}
class Human;

class PlayerCamera : public engine::Component {
 public:
  engine::Ref<Human> human;  ///< the character to follow
  bool limited = false;
  engine::Vector4 limits;  ///< least x, greatest x, least z, greatest z of the camera, when `limited`

  // offset = camera position - human position.
  void Start() override;
  // position = human position + offset, held inside `limits` when `limited`.
  void Update() override;

  engine::Vector3 currentOffset() const { return offset; }

  // Fields human, limited, limits, offset (read-only: taken at start).
  static void Register(engine::TypeRegistry& types);

 private:
  engine::Vector3 offset;
};
