#pragma once
// The game's scene as the app plays it: with the debug tools, or without them.

#include <string>
#include <string_view>

namespace engine {
class Engine;
class Scene;
}  // namespace engine

// The template of the debug tools (GameDebugTools.h): the debug canvas with the panel, the frame
// counter and the value debugger, all hidden until F1 opens them.
inline constexpr std::string_view kDebugToolsTemplate = "templates/DebugTools";

// Registers the scene asset `assetName` (the game's scene) as the next build index of `engine`.
// Each load reads it as engine::RegisterSceneAsset does; then, with `debugTools`, one instance of
// kDebugToolsTemplate joins the scene's roots (a template that cannot be loaded is logged and the
// game plays without the tools), and without, every debug tool the scene itself holds is left out
// (RemoveDebugTools). Both happen before any of the scene's hooks run. The game's own scene file
// names no debug type, so the game never depends on the debug library. Answers the build index.
int RegisterGameScene(engine::Engine& engine, std::string assetName, bool debugTools);

// Destroys, at once, every root object of `scene` whose tree holds a debug tool (GameDebugTools,
// DebugManager, FPSCounter, GUIDebugger). Answers how many roots went.
int RemoveDebugTools(engine::Scene& scene);
