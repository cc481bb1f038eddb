#pragma once
// ParticleData: a saved pair of an effect and a lifetime, for playing an effect in place or
// spawning short-lived copies of it.
//
// A missing effect (unset or destroyed) logs the error "Particle effect has not been assigned";
// Play then plays nothing and CreateAndPlay answers an empty reference. A copy's scene object is
// destroyed lifeTime seconds of game time after it was made, whether or not its particles are still
// alive (0: at the end of that frame). Main thread only.

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Transform.h"

namespace engine {
class TypeRegistry;
}  // namespace engine

namespace EngineExtensions {

struct ParticleData {
  engine::Ref<engine::ParticleSystem> effect;  ///< the effect to play, or the template to copy
  float lifeTime = 0.f;                        ///< seconds a copy lives

  // Plays the effect (with its child systems).
  void Play() const;
  // A copy at a world position and rotation, under parent when one is given; played at once.
  engine::Ref<engine::ParticleSystem> CreateAndPlay(engine::Vector3 position, engine::Quaternion rotation,
                                                    engine::Transform* parent = nullptr) const;
  // A copy under parent keeping the effect's own local placement (with no parent, at the effect's
  // world placement); played at once.
  engine::Ref<engine::ParticleSystem> CreateAndPlay(engine::Transform* parent = nullptr) const;

  static void Register(engine::TypeRegistry& types);
};

}  // namespace EngineExtensions
