/*
 * Resolves the reference once per call and forwards to the system only when get() yields a
 * pointer, so callers need no null check of their own.
 */
#include "toolkit/core/ParticleSystemExtensions.h"

namespace EngineExtensions {

void ParticleSystemExtensions::SafePlay(const engine::Ref<engine::ParticleSystem>& ps, bool withChildren) {
  if (engine::ParticleSystem* system = ps.get()) system->Play(withChildren);
}

void ParticleSystemExtensions::SafeStop(const engine::Ref<engine::ParticleSystem>& ps, bool withChildren,
                                        engine::ParticleSystemStopBehavior stopBehavior) {
  if (engine::ParticleSystem* system = ps.get()) system->Stop(withChildren, stopBehavior);
}

}  // namespace EngineExtensions
