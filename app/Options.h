#pragma once
// Command-line options of the beltway executable.

#include <filesystem>
#include <string>

namespace beltway {

struct Options {
  bool help = false;
  bool headless = false;  ///< true: no window, a fixed simulated frame time
  bool autoplay = false;
  float seconds = 10.f;  ///< how long a headless run lasts, in game seconds
  float frameTime = 1.f / 60.f;
  std::filesystem::path dataFolder;  ///< empty: the per-user data folder
  std::filesystem::path assetsFolder;  ///< empty: the source tree's assets folder (BELTWAY_ASSETS_DIR)
  unsigned seed = 0;
  bool seedGiven = false;
  int screenWidth = 1080, screenHeight = 1920;  ///< headless screen size in pixels
  int windowWidth = 540, windowHeight = 960;    ///< window size in screen points
  std::filesystem::path screenshotPath;         ///< not empty: save the window's frame there, then quit
  float screenshotAfter = 1.f;                  ///< seconds of real time before the screenshot
};

// Parses argv; on a bad option answers false with `error` set.
bool ParseOptions(int argc, char** argv, Options& options, std::string& error);
const char* Usage();

}  // namespace beltway
