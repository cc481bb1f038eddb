/*
 * Passes a button's click on to the engine as a pause request, and deactivates its own object on
 * enable if pausing is impossible.
 */
#include "game/screens/PauseControl.h"

#include "engine/data/TypeRegistry.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"

using namespace engine;

void PauseControl::OnEnable() {
  if (!Engine::Current().canPause()) sceneObject().SetActive(false);
}

bool PauseControl::Pause() { return Engine::Current().RequestPause(); }

void PauseControl::Register(TypeRegistry& types) {
  types.Type<PauseControl>("PauseControl").Operation("Pause", &PauseControl::Pause);
}
