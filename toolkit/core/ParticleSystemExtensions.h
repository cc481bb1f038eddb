#pragma once
// Playing and stopping particle effects that may be missing: a missing or destroyed system is
// skipped silently. Main thread only.

#include "engine/render/ParticleSystem.h"

namespace EngineExtensions {

class ParticleSystemExtensions {
 public:
  ParticleSystemExtensions() = delete;

  // Plays the system, and with withChildren every particle system below it too.
  static void SafePlay(const engine::Ref<engine::ParticleSystem>& ps, bool withChildren = true);
  // Stops it with the given behaviour: by default the live particles vanish along with emission.
  static void SafeStop(const engine::Ref<engine::ParticleSystem>& ps, bool withChildren = true,
                       engine::ParticleSystemStopBehavior stopBehavior =
                           engine::ParticleSystemStopBehavior::StopEmittingAndClear);
};

}  // namespace EngineExtensions
