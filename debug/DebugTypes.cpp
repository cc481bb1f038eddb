/*
 * Hands the one shared type registry to each debug tool's own Register function, so that field
 * names stay beside the classes they describe.
 */
#include "debug/DebugTypes.h"

#include "debug/DebugManager.h"
#include "debug/FPSCounter.h"
#include "debug/GUIDebugSettings.h"
#include "debug/GUIDebugger.h"
#include "engine/data/TypeRegistry.h"
#include "toolkit/ToolkitTypes.h"

void RegisterDebugTypes() {
  EngineExtensions::RegisterToolkitTypes();
  engine::TypeRegistry& types = engine::Types();
  EngineExtensions::GUIDebugSettings::Register(types);
  EngineExtensions::GUIDebugger::Register(types);
  DebugManager::Register(types);
  EngineExtensions::FPSCounter::Register(types);
}
