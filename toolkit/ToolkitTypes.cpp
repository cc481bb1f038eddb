/*
 * Gathers the toolkit's type registrations into one call on the engine's shared registry. Engine
 * types go in first, and each toolkit type then describes itself through its own static Register.
 */
#include "toolkit/ToolkitTypes.h"

#include "engine/EngineTypes.h"
#include "engine/data/TypeRegistry.h"
#include "toolkit/core/Easer.h"
#include "toolkit/core/ParticleData.h"
#include "toolkit/core/Ranges.h"
#include "toolkit/pooling/PoolingManager.h"
#include "toolkit/ui/CanvasReferenceScaler.h"
#include "toolkit/ui/InputPanel.h"

namespace EngineExtensions {

void RegisterToolkitTypes() {
  engine::RegisterEngineTypes();
  engine::TypeRegistry& types = engine::Types();
  // core
  Easer::Register(types);
  // EaseType has no call of its own here because Easer::Register registers it.
  FloatRange::Register(types);
  IntRange::Register(types);
  Vector2Range::Register(types);
  Vector3Range::Register(types);
  ParticleData::Register(types);
  // pooling
  PoolingManager::Register(types);
  // ui
  InputPanel::Register(types);
  CanvasReferenceScaler::Register(types);
}

}  // namespace EngineExtensions
