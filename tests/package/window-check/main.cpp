// Opens a window when a display is there and says which it was; exit code 0 either way. Its point
// is that the window layer links and runs from the installed package.

#include <cstdio>
#include <string>

#include <engine/scene/Engine.h>
#include <engine/sdl/WindowSystem.h>

int main() {
  engine::EngineOptions options;
  options.persistSettings = false;
  engine::Engine engine(options);
  std::string whyNot;
  engine::WindowSystem* window = engine::WindowSystem::Open(engine, {}, &whyNot);
  std::printf("window_check: %s\n", window ? "a window opened" : ("no window: " + whyNot).c_str());
  return 0;
}
