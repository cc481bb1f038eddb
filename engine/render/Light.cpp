#include "engine/render/Light.h"

#include "engine/data/TypeRegistry.h"
#include "engine/scene/Engine.h"

namespace engine {

Light* Light::main() {
  if (!Engine::HasCurrent()) return nullptr;
  // Read from the engine's live list without a scan when it settles the answer: no live light, or
  // one. Several: the first in hierarchy order wins, so the scene is searched.
  const std::vector<Component*>& live = Engine::Current().LiveComponents(LiveKind::Light);
  if (live.empty()) return nullptr;
  if (live.size() == 1) {
    Light* light = static_cast<Light*>(live.front());
    return light->destroyRequested() ? nullptr : light;
  }
  for (Light* light : FindObjectsOfType<Light>())
    if (light->isActiveAndEnabled() && !light->destroyRequested()) return light;
  return nullptr;
}

void Light::Register(TypeRegistry& types) {
  types.Enum<LightShadows>("LightShadows",
                           {{"None", LightShadows::None}, {"Hard", LightShadows::Hard}, {"Soft", LightShadows::Soft}});
  types.Type<Light>("Light")
      .Field("color", &Light::color)
      .Field("intensity", &Light::intensity)
      .Field("skyAmbient", &Light::skyAmbient)
      .Field("groundAmbient", &Light::groundAmbient)
      .Field("shadows", &Light::shadows)
      .Field("shadowStrength", &Light::shadowStrength)
      .Field("shadowDistance", &Light::shadowDistance)
      .Field("shadowResolution", &Light::shadowResolution)
      .Field("shadowBias", &Light::shadowBias)
      .Field("shadowNormalBias", &Light::shadowNormalBias);
}

}  // namespace engine
