#pragma once
// Internal to the engine: what the core's free functions (Time, Application, Settings::Stored)
// read of the running engine. The engine (engine/scene/Engine) installs its state here while it is
// current, so the core reaches that state without depending on the layers above it.
// Main thread only.

#include <filesystem>

namespace engine {

struct Clock;
class Settings;

namespace detail {

// Borrowed pointers into the engine that installed it; valid while it is installed.
struct Runtime {
  Clock* clock = nullptr;
  Settings* settings = nullptr;
  const std::filesystem::path* dataFolder = nullptr;
  bool isEditor = false;
};

// The installed runtime. Throws std::logic_error("no engine is running") when there is none.
Runtime& CurrentRuntime();
// Installs `runtime` (nullptr: none) and answers the one it replaces, which the caller installs
// again when it stops being current (engines nest in tests).
Runtime* InstallRuntime(Runtime* runtime);

}  // namespace detail
}  // namespace engine
