/*
 * Registers GameDebugTools last, after the game and debug library types its code refers to.
 */
#include "gamedebug/GameDebugTypes.h"

#include "debug/DebugTypes.h"
#include "engine/data/TypeRegistry.h"
#include "game/GameTypes.h"
#include "gamedebug/GameDebugTools.h"

void RegisterGameDebugTypes() {
  RegisterGameTypes();
  RegisterDebugTypes();
  GameDebugTools::Register(engine::Types());
}
