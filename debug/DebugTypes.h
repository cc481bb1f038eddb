#pragma once
// Registration of the debug tools' types with the engine's type registry
// (engine/data/TypeRegistry.h).
//
// Call RegisterDebugTypes() once at start-up, before any scene that holds a debug tool is read. It
// first calls EngineExtensions::RegisterToolkitTypes() (which registers the engine's types too);
// calling it again changes nothing. It registers:
//   value debugger   the records GUIStyleSettings and GUIDebugSettings (the "GUIDebugSettings"
//                    settings asset), the component GUIDebugger
//   debug panel      DebugState, DebugManager (its scene fields, with their headings, and its
//                    operations for the panel's controls)
//   frame counter    FPSCounter (deltaTime, fpsText under "UI Elements", levelNameText;
//                    UpdateLevelText)

void RegisterDebugTypes();
