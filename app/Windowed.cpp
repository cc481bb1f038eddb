#include "app/Windowed.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/scene/Engine.h"

#ifdef BELTWAY_HAS_WINDOW
#include "engine/sdl/WindowSystem.h"
#endif

namespace beltway {

#ifdef BELTWAY_HAS_WINDOW

int RunWindowed(engine::Engine& engine, const Options& options) {
  engine::WindowOptions windowOptions;
  windowOptions.width = options.windowWidth;
  windowOptions.height = options.windowHeight;
  std::string whyNot;
  engine::WindowSystem* window = engine::WindowSystem::Open(engine, windowOptions, &whyNot);
  if (!window) {
    engine::Log::Warning("beltway: no window (" + whyNot + "); running headless instead");
    return kNoDisplay;
  }
  const bool wantsScreenshot = !options.screenshotPath.empty();
  double elapsed = 0.0;  // real seconds since the window opened
  while (window->PumpEvents()) {
    const float frameTime = window->NextFrameTime();
    elapsed += frameTime;
    engine.Step(frameTime);
    if (wantsScreenshot && elapsed >= options.screenshotAfter)
      return window->SaveScreenshot(options.screenshotPath) ? 0 : 1;
    window->Present();
  }
  return 0;
}

#else

int RunWindowed(engine::Engine&, const Options&) {
  engine::Log::Warning("beltway: this build has no window layer; running headless instead");
  return kNoDisplay;
}

#endif

}  // namespace beltway
