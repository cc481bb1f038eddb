#pragma once
// Registration of the game's serialised types with the engine's type registry
// (engine/data/TypeRegistry.h), so scene and level files can author them.
//
// Call RegisterGameTypes() once at start-up, before any scene or template is read; it first calls
// EngineExtensions::RegisterToolkitTypes() (which registers the engine's types too); calling it
// again changes nothing. It registers:
//   screens     the enumerations PanelType and FadeType, the record Panel, UIManager
//   hall        Element, ElementSpawner, Ground, BlackArea, Passenger, Section
//   characters  Player, Human, AI, PlayerCamera
//   flow        GameManager, LevelManager, LevelObject

void RegisterGameTypes();
