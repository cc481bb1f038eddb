/*
 * Plays a referenced effect directly, or instantiates it and hands the copy to a shared helper
 * that starts it and schedules its removal. The reference is resolved anew on each call, so an
 * effect destroyed since the last one is noticed before use.
 */
#include "toolkit/core/ParticleData.h"

#include "engine/core/Log.h"
#include "engine/data/TypeRegistry.h"
#include "engine/scene/Engine.h"

namespace EngineExtensions {

namespace {
constexpr const char* kNoEffect = "Particle effect has not been assigned";

// Destroys the scene object rather than the component alone, so the whole copy goes. The caller
// gets a Ref and must check it again before use once lifeTime may have run out.
engine::Ref<engine::ParticleSystem> PlayAndExpire(engine::ParticleSystem& copy, float lifeTime) {
  copy.Play();
  engine::Destroy(copy.sceneObject(), lifeTime);
  return copy;
}
}  // namespace

void ParticleData::Play() const {
  if (engine::ParticleSystem* ps = effect.get())
    ps->Play();
  else
    engine::Log::Error(kNoEffect);
}

engine::Ref<engine::ParticleSystem> ParticleData::CreateAndPlay(engine::Vector3 position,
                                                                engine::Quaternion rotation,
                                                                engine::Transform* parent) const {
  const engine::ParticleSystem* templ = effect.get();
  if (!templ) {
    engine::Log::Error(kNoEffect);
    return {};
  }
  return PlayAndExpire(engine::InstantiateEffect(*templ, position, rotation, parent), lifeTime);
}

engine::Ref<engine::ParticleSystem> ParticleData::CreateAndPlay(engine::Transform* parent) const {
  const engine::ParticleSystem* templ = effect.get();
  if (!templ) {
    engine::Log::Error(kNoEffect);
    return {};
  }
  return PlayAndExpire(engine::InstantiateEffect(*templ, parent), lifeTime);
}

void ParticleData::Register(engine::TypeRegistry& types) {
  types.Type<ParticleData>("ParticleData")
      .Field("effect", &ParticleData::effect)
      .Field("lifeTime", &ParticleData::lifeTime);
}

}  // namespace EngineExtensions
