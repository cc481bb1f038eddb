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
  int level = 1;                                ///< --level: first level of an autoplay run, 1 = first
  int levels = 1;                               ///< --levels: how many levels an autoplay run plays
  float timeout = 600.f;                        ///< --timeout: game seconds a level may last, then lost
  bool report = false;                          ///< --report: write the level report, then quit
  std::filesystem::path reportFile = "docs/level-report.md";  ///< where --report writes
  std::filesystem::path recordFile;             ///< --record: write a recording of the run there
  std::filesystem::path replayFile;             ///< --replay: play that recording back headless
};

// Parses argv; on a bad option answers false with `error` set.
bool ParseOptions(int argc, char** argv, Options& options, std::string& error);
const char* Usage();

}  // namespace beltway
