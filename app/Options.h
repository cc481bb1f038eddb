#pragma once
// Command-line options of the beltway executable.
//
// Every flag is one field here (its default is the default of the flag) and one line in the table
// in Options.cpp, which also generates the help text, checks the value's type and range, and
// words the refusal of a bad command line.

#include <filesystem>
#include <string>
#include <vector>

namespace beltway {

struct Options {
  bool help = false;      ///< --help: print Usage() and quit
  bool version = false;   ///< --version: print VersionLine() and quit
  bool dumpTypes = false;  ///< --dump-types: print the registered types as Markdown and quit
  bool headless = false;  ///< true: no window, a fixed simulated frame time
  bool autoplay = false;
  float seconds = 10.f;                ///< how long a headless run lasts, in game seconds, (0, 86400]
  float frameTime = 1.f / 60.f;        ///< simulated frame time of a headless run, in seconds, [1e-4, 1]
  std::filesystem::path dataFolder;    ///< empty: the per-user data folder
  std::filesystem::path assetsFolder;  ///< empty: looked for, see app/AssetsFolder.h
  unsigned seed = 0;
  bool seedGiven = false;
  int screenWidth = 1080, screenHeight = 1920;  ///< headless screen size in pixels, each 1..16384
  int windowWidth = 540, windowHeight = 960;    ///< window size in screen points, each 1..16384
  std::filesystem::path screenshotPath;         ///< not empty: save the window's frame there, then quit
  float screenshotAfter = 1.f;                  ///< seconds of real time before the screenshot, [0, 3600]
  int level = 1;                                ///< --level: first level to play, 1 = first
  bool levelGiven = false;                      ///< --level was on the command line
  int levels = 1;                               ///< --levels: how many levels an autoplay run plays
  bool levelsGiven = false;                     ///< --levels was on the command line
  std::string skill;  ///< --skill: the autopilot's preset in assets/skills.json; empty: flawless (expert)
  int seeds = 50;     ///< --seeds: the report's seeds per level and preset, 1..N
  int jobs = 0;       ///< --jobs: worker processes of the report and the generator; 0: one per core
  bool generate = false;                 ///< --generate-levels FIRST..LAST was given
  int generateFirst = 0, generateLast = 0;  ///< the levels to make, as the player sees them
  std::filesystem::path curveFile;       ///< --curve: the generator's target curve
  float timeout = 600.f;                        ///< --timeout: game seconds a level may last, then lost
  bool report = false;                          ///< --report: write the level report, then quit
  std::filesystem::path reportFile = "docs/level-report.md";  ///< where --report writes
  std::filesystem::path recordFile;             ///< --record: write a recording of the run there
  std::filesystem::path replayFile;             ///< --replay: play that recording back headless
  int safeAreaTop = 0, safeAreaBottom = 0;      ///< insets, 0..4096: pixels of the screen, points of the window
  int aspectWidth = 9, aspectHeight = 16;       ///< the picture's aspect, each 1..100; letterboxed
  std::filesystem::path captureFolder;          ///< not empty: save the window's frames there as PNGs
  float captureEvery = 0.1f;                    ///< seconds of real time between captured frames, [0.01, 60]
  bool noDebug = false;  ///< true: the game scene is played without its debug tools
  bool watch = false;    ///< true: an edit of the level file being played reloads the level
  bool edit = false;     ///< --edit: open the level editor in the window at start
  int editLevel = 0;     ///< --edit LEVEL: the level to edit, as the player sees it; 0: the one played
  std::string locale;    ///< not empty: the number culture of this POSIX locale name, e.g. de_DE
  bool bench = false;                    ///< --bench: measure the levels and the stress hall, print the table
  std::filesystem::path jsonFile;        ///< --json: also write the bench figures there
  std::filesystem::path historyFolder;   ///< --history: append the run to <folder>/<machine>.csv
  int benchFrames = 0;                   ///< frames each level is played for; 0: to its end
  int stressFrames = 300;                ///< frames each stress count is measured over, 1..100000
  std::vector<int> stressBags{100, 500, 1000, 2000, 5000};  ///< bag counts of the stress hall, each 1..20000
};

// Parses argv (argv[0] is the program). On a bad command line (an unknown flag, a missing value, a
// value of the wrong type or out of range) answers false with `error` set to one line that names
// the flag and what it needs; `options` may then be partly filled and is not to be used.
bool ParseOptions(int argc, const char* const* argv, Options& options, std::string& error);

// The help text, generated from the table of flags.
std::string Usage();

// "beltway <version>", the version of the CMake project.
std::string VersionLine();

}  // namespace beltway
