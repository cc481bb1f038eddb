/*
 * Answers the free functions for time and application state from the installed runtime. Most of
 * them read or write the current engine's clock directly, so they throw std::logic_error when no
 * engine is installed; DefaultDataFolder and realtimeSinceStartup need no engine.
 */
#include <chrono>
#include <cstdlib>

#include "engine/core/Application.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/detail/Runtime.h"

namespace engine {

namespace {
// The current engine's clock.
Clock& C() { return *detail::CurrentRuntime().clock; }
}  // namespace

namespace Time {
namespace {
// Set while the program's static objects are initialized, so real time counts from then, not from
// the start of an engine.
const auto kProcessStart = std::chrono::steady_clock::now();
}  // namespace

[[gnu::hot]] float time() { return static_cast<float>(C().time); }
// Keeps the precision time() loses: after 131072 seconds neighbouring floats lie 1/64 second
// apart.
double timeAsDouble() { return C().time; }
float unscaledTime() { return static_cast<float>(C().unscaledTime); }
float deltaTime() { return C().deltaTime; }
float unscaledDeltaTime() { return C().unscaledDeltaTime; }
float fixedDeltaTime() { return C().fixedDeltaTime; }
void SetFixedDeltaTime(float seconds) {
  // Written as a negation so that NaN is refused too.
  if (!(seconds > 0.f)) {
    Log::Error("fixedDeltaTime must be positive");
    return;
  }
  C().fixedDeltaTime = seconds;
}
float timeScale() { return C().timeScale; }
void SetTimeScale(float scale) {
  if (!(scale >= 0.f)) {
    Log::Error("timeScale must be zero or positive");
    return;
  }
  C().timeScale = scale;
}
uint64_t frameCount() { return C().frameCount; }
float realtimeSinceStartup() {
  return std::chrono::duration<float>(std::chrono::steady_clock::now() - kProcessStart).count();
}
}  // namespace Time

namespace Application {
// The first variable that is set and not empty wins. It is used as it stands, while the next two
// get subfolders appended; the working folder is the last resort.
std::filesystem::path DefaultDataFolder() {
  if (const char* env = std::getenv("BELTWAY_DATA_DIR"); env && *env) return env;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "beltway";
  if (const char* home = std::getenv("HOME"); home && *home)
    return std::filesystem::path(home) / ".local" / "share" / "beltway";
  return std::filesystem::current_path() / "beltway-data";
}

std::string persistentDataPath() {
  // Trailing slashes are cut so callers can append their own: "/data//" becomes "/data", and a
  // lone "/" stays.
  std::string s = detail::CurrentRuntime().dataFolder->string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

bool isEditor() { return detail::CurrentRuntime().isEditor; }
int targetFrameRate() { return C().targetFrameRate; }
void SetTargetFrameRate(int framesPerSecond) { C().targetFrameRate = framesPerSecond; }
}  // namespace Application

}  // namespace engine
