#pragma once
// Command-line options of the beltway executable.

#include <filesystem>
#include <string>

namespace beltway {

struct Options {
  bool help = false;
  bool headless = true;    ///< the window layer is not built into this executable yet
  bool autoplay = false;
  float seconds = 10.f;    ///< how long a headless run lasts, in game seconds
  float frameTime = 1.f / 60.f;
  std::filesystem::path dataFolder;  ///< empty: the per-user data folder
  std::filesystem::path assetsFolder;  ///< empty: the source tree's assets folder (BELTWAY_ASSETS_DIR)
  unsigned seed = 0;
  bool seedGiven = false;
  int screenWidth = 1080, screenHeight = 1920;
};

// Parses argv; on a bad option answers false with `error` set.
bool ParseOptions(int argc, char** argv, Options& options, std::string& error);
const char* Usage();

}  // namespace beltway
