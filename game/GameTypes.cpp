/*
 * Fills the engine's type registry by running each game class's own static Register against it.
 * The toolkit's registration goes first, then the screens, the hall, the characters and the flow.
 * What a type exposes is decided in its own Register; only the order is decided here.
 */
#include "game/GameTypes.h"

#include "engine/data/TypeRegistry.h"
#include "game/characters/AI.h"
#include "game/characters/Human.h"
#include "game/characters/Player.h"
#include "game/characters/PlayerCamera.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelManager.h"
#include "game/flow/LevelObject.h"
#include "game/hall/BlackArea.h"
#include "game/hall/Element.h"
#include "game/hall/ElementSpawner.h"
#include "game/hall/Ground.h"
#include "game/hall/Passenger.h"
#include "game/hall/Section.h"
#include "game/screens/CarrierFeedback.h"
#include "game/screens/LevelProgress.h"
#include "game/screens/Panel.h"
#include "game/screens/PauseControl.h"
#include "game/screens/SettingsPanel.h"
#include "game/screens/Tutorial.h"
#include "game/screens/UIManager.h"
#include "toolkit/ToolkitTypes.h"

void RegisterGameTypes() {
  EngineExtensions::RegisterToolkitTypes();
  engine::TypeRegistry& types = engine::Types();
  // Named types before the types whose fields name them; a base before its derived types.
  Panel::Register(types);
  UIManager::Register(types);
  SettingsPanel::Register(types);
  Tutorial::Register(types);
  CarrierFeedback::Register(types);
  LevelProgress::Register(types);
  PauseControl::Register(types);
  Element::Register(types);
  ElementSpawner::Register(types);
  Ground::Register(types);
  BlackArea::Register(types);
  Passenger::Register(types);
  Section::Register(types);
  // Player comes before Human and AI because both derive from it, and Human's registration names
  // it as its base. A new character built on Player belongs below this line too.
  Player::Register(types);
  Human::Register(types);
  AI::Register(types);
  PlayerCamera::Register(types);
  LevelObject::Register(types);
  GameManager::Register(types);
  LevelManager::Register(types);
}
