#pragma once
// BlackArea: the black floor. A colour-tagged bag that touches it loses its collider and drops out
// of the hall; anything else is ignored. It counts as lost only when a trigger reports it, but
// the hub's dead-end check runs at once: a bag on its way out serves nobody.

#include "engine/scene/Component.h"

namespace engine {
struct Collision;
class TypeRegistry;
}  // namespace engine

class BlackArea : public engine::Component {
 public:
  void OnCollisionEnter(const engine::Collision& collision) override;

  static void Register(engine::TypeRegistry& types);
};
