/*
 * Registers a scene loader that reads the scene asset and then either adds the debug tools or
 * strips them. An unreadable scene stops the load with an exception, whereas a missing tools
 * template is only logged.
 */
#include "gamedebug/GameScene.h"

#include <stdexcept>
#include <vector>

#include "debug/DebugManager.h"
#include "debug/FPSCounter.h"
#include "debug/GUIDebugger.h"
#include "engine/core/Log.h"
#include "engine/data/AssetStore.h"
#include "engine/data/Instantiate.h"
#include "engine/data/SceneFile.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "gamedebug/GameDebugTools.h"

using namespace engine;

namespace {

// Inactive objects are searched too, since a hidden tool must also be found.
bool HoldsDebugTool(const SceneObject& root) {
  constexpr bool kInactiveToo = true;
  return root.GetComponentInChildren<GameDebugTools>(kInactiveToo) ||
         root.GetComponentInChildren<DebugManager>(kInactiveToo) ||
         root.GetComponentInChildren<EngineExtensions::FPSCounter>(kInactiveToo) ||
         root.GetComponentInChildren<EngineExtensions::GUIDebugger>(kInactiveToo);
}

}  // namespace

int RemoveDebugTools(Scene& scene) {
  // The roots are collected first and destroyed afterwards, because destroying one changes the
  // list being walked.
  std::vector<SceneObject*> doomed;
  for (Transform* root : scene.roots())
    if (HoldsDebugTool(root->sceneObject())) doomed.push_back(&root->sceneObject());
  for (SceneObject* root : doomed) DestroyImmediate(root);
  return static_cast<int>(doomed.size());
}

int RegisterGameScene(Engine& engine, std::string assetName, bool debugTools) {
  std::string sceneName = assetName;
  // The scene is named by the last part of the path: "scenes/Hall" becomes "Hall", and a name
  // without a slash stays whole.
  if (size_t slash = sceneName.rfind('/'); slash != std::string::npos) sceneName = sceneName.substr(slash + 1);
  // The loader runs on later loads, after this call has returned, so it captures its own copies.
  return engine.RegisterScene(std::move(sceneName), [assetName, debugTools](Scene& scene) {
    AssetStore& store = Assets();
    std::string why, file;
    const Json* document = store.FindOrLoadJson(assetName, why, &file);
    if (!document) throw std::runtime_error(why);
    ReadSceneDocument(scene, *document, file, &store);
    if (!debugTools) {
      RemoveDebugTools(scene);
      return;
    }
    if (SceneObject* tools = store.FindOrLoadTemplate(kDebugToolsTemplate, false, why))
      Instantiate(*tools);
    else
      Log::Error("The debug tools are left out: " + why);
  });
}
