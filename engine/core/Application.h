#pragma once
// The application's environment: the persistent data folder, the editor flag and the target
// frame rate.
//
// Data folder, first match wins: EngineOptions::dataFolder (the --data-dir flag), the environment
// variable BELTWAY_DATA_DIR, $XDG_DATA_HOME/beltway, ~/.local/share/beltway. It is created when
// the engine starts.

#include <filesystem>
#include <string>

namespace engine::Application {
std::filesystem::path DefaultDataFolder();
// The current engine's data folder as text, with no trailing separator.
std::string persistentDataPath();
bool isEditor();
int targetFrameRate();
void SetTargetFrameRate(int framesPerSecond);
}  // namespace engine::Application
