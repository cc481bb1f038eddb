// Runs the headless engine for a second of game time and an ease curve of the toolkit; prints both.
// Its engine headers need C++20 (coroutines), which only the package's targets asked for.

#include <cstdio>

#include <engine/core/Time.h>
#include <engine/scene/Engine.h>
#include <toolkit/ToolkitTypes.h>
#include <toolkit/core/Easing.h>

int main() {
  EngineExtensions::RegisterToolkitTypes();
  engine::EngineOptions options;
  options.persistSettings = false;
  engine::Engine engine(options);
  engine.Run(1.f, 1.f / 60.f);
  const float half = EngineExtensions::Easing::Interpolate(0.5f, EngineExtensions::Easing::EaseType::QuadraticEaseIn);
  std::printf("user: %llu frames, quadratic ease-in at 0.5 is %g\n",
              static_cast<unsigned long long>(engine::Time::frameCount()), half);
  return 0;
}
