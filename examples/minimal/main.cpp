// minimal: loads assets/scenes/Minimal.json headless, runs it for five seconds of game time and
// checks that its Spinner turned as the scene file asked. Exit code 0 when it did, 1 otherwise.

#include <cstdio>
#include <filesystem>

#include <engine/data/AssetStore.h>
#include <engine/data/SceneFile.h>
#include <engine/data/TypeRegistry.h>
#include <engine/scene/Engine.h>
#include <toolkit/ToolkitTypes.h>

#include "Spinner.h"

int main(int argc, char** argv) {
  const std::filesystem::path assets = argc > 1 ? argv[1] : MINIMAL_ASSETS_DIR;
  EngineExtensions::RegisterToolkitTypes();  // the engine's types and the toolkit's
  Spinner::Register(engine::Types());        // then our own, before any scene is read

  engine::EngineOptions options;
  options.persistSettings = false;  // nothing to keep between runs
  engine::Engine engine(options);
  engine.AddSubsystem<engine::AssetStore>(assets);
  engine.LoadSceneNow(engine::RegisterSceneAsset(engine, "scenes/Minimal"));

  Spinner* spinner = engine.scene().FindObjectOfType<Spinner>();
  if (!spinner) {
    std::fprintf(stderr, "minimal: scenes/Minimal in %s has no Spinner\n", assets.string().c_str());
    return 1;
  }
  engine.Run(5.f, 1.f / 60.f);
  // 180 degrees a second (the scene's value, not the default 90) for 5 s: two whole turns and a half.
  std::printf("minimal: %s turned %d times at %g degrees a second\n", spinner->sceneObject().name().c_str(),
              spinner->turns, spinner->degreesPerSecond);
  return spinner->turns == 2 ? 0 : 1;
}
