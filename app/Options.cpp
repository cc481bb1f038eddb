#include "app/Options.h"

#include <charconv>
#include <cstring>
#include <string_view>

namespace beltway {

namespace {
bool ParseFloat(std::string_view text, float& out) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}
bool ParseUnsigned(std::string_view text, unsigned& out) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}
// "WIDTHxHEIGHT", each in 1..16384.
bool ParseSize(std::string_view text, int& width, int& height) {
  size_t x = text.find('x');
  unsigned w = 0, h = 0;
  if (x == std::string_view::npos || !ParseUnsigned(text.substr(0, x), w) ||
      !ParseUnsigned(text.substr(x + 1), h) || w == 0 || h == 0 || w > 16384 || h > 16384)
    return false;
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}
}  // namespace

const char* Usage() {
  return "usage: beltway [options]\n"
         "  --headless           run without a window (also when no display can be opened)\n"
         "  --autoplay           let the autopilot play\n"
         "  --seconds N          length of a headless run in game seconds (default 10)\n"
         "  --frame-time S       simulated frame time of a headless run (default 1/60)\n"
         "  --data-dir DIR       persistent data folder (also BELTWAY_DATA_DIR)\n"
         "  --assets-dir DIR     assets folder (scenes, templates, name lists)\n"
         "  --seed N             seed of the shared random generator\n"
         "  --screen WxH         headless screen size in pixels (default 1080x1920)\n"
         "  --window WxH         window size in screen points (default 540x960)\n"
         "  --screenshot PATH    save the window's frame as a PNG after a while, then quit\n"
         "  --screenshot-after S seconds before the screenshot (default 1)\n"
         "  --level N            first level of an autoplay run, 1 = first (default 1)\n"
         "  --levels K           levels an autoplay run plays (default 1)\n"
         "  --timeout S          game seconds a level may last before it counts as lost (default 600)\n"
         "  --report [FILE]      play every level over seeds 1..10, write the report (default docs/level-report.md)\n"
         "  --record FILE        write a recording of the run (seed, level, inputs per frame)\n"
         "  --replay FILE        play a recording back headless and print its hash\n"
         "  --help               this text\n";
}

bool ParseOptions(int argc, char** argv, Options& o, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    auto value = [&](std::string_view& out) {
      if (i + 1 >= argc) {
        error = "missing value after " + std::string(arg);
        return false;
      }
      out = argv[++i];
      return true;
    };
    std::string_view v;
    if (arg == "--help" || arg == "-h") {
      o.help = true;
    } else if (arg == "--headless") {
      o.headless = true;
    } else if (arg == "--autoplay") {
      o.autoplay = true;
    } else if (arg == "--seconds") {
      if (!value(v)) return false;
      if (!ParseFloat(v, o.seconds) || !(o.seconds > 0.f)) {
        error = "--seconds needs a positive number, not '" + std::string(v) + "'";
        return false;
      }
    } else if (arg == "--frame-time") {
      if (!value(v)) return false;
      if (!ParseFloat(v, o.frameTime) || !(o.frameTime > 0.f) || o.frameTime > 1.f) {
        error = "--frame-time needs a number in (0, 1], not '" + std::string(v) + "'";
        return false;
      }
    } else if (arg == "--data-dir") {
      if (!value(v)) return false;
      if (v.empty()) {
        error = "--data-dir needs a folder";
        return false;
      }
      o.dataFolder = std::string(v);
    } else if (arg == "--assets-dir") {
      if (!value(v)) return false;
      if (v.empty()) {
        error = "--assets-dir needs a folder";
        return false;
      }
      o.assetsFolder = std::string(v);
    } else if (arg == "--seed") {
      if (!value(v)) return false;
      if (!ParseUnsigned(v, o.seed)) {
        error = "--seed needs a whole number, not '" + std::string(v) + "'";
        return false;
      }
      o.seedGiven = true;
    } else if (arg == "--screen") {
      if (!value(v)) return false;
      if (!ParseSize(v, o.screenWidth, o.screenHeight)) {
        error = "--screen needs WIDTHxHEIGHT, not '" + std::string(v) + "'";
        return false;
      }
    } else if (arg == "--window") {
      if (!value(v)) return false;
      if (!ParseSize(v, o.windowWidth, o.windowHeight)) {
        error = "--window needs WIDTHxHEIGHT, not '" + std::string(v) + "'";
        return false;
      }
    } else if (arg == "--screenshot") {
      if (!value(v)) return false;
      if (v.empty()) {
        error = "--screenshot needs a file";
        return false;
      }
      o.screenshotPath = std::string(v);
    } else if (arg == "--screenshot-after") {
      if (!value(v)) return false;
      if (!ParseFloat(v, o.screenshotAfter) || !(o.screenshotAfter >= 0.f) || o.screenshotAfter > 3600.f) {
        error = "--screenshot-after needs a number of seconds in [0, 3600], not '" + std::string(v) + "'";
        return false;
      }
    } else if (arg == "--level" || arg == "--levels") {
      if (!value(v)) return false;
      unsigned n = 0;
      if (!ParseUnsigned(v, n) || n < 1 || n > 100000) {
        error = std::string(arg) + " needs a whole number in [1, 100000], not '" + std::string(v) + "'";
        return false;
      }
      (arg == "--level" ? o.level : o.levels) = static_cast<int>(n);
    } else if (arg == "--timeout") {
      if (!value(v)) return false;
      if (!ParseFloat(v, o.timeout) || !(o.timeout > 0.f) || o.timeout > 86400.f) {
        error = "--timeout needs a number of seconds in (0, 86400], not '" + std::string(v) + "'";
        return false;
      }
    } else if (arg == "--report") {
      o.report = true;
      if (i + 1 < argc && argv[i + 1][0] != '-' && argv[i + 1][0] != '\0') o.reportFile = argv[++i];
    } else if (arg == "--record" || arg == "--replay") {
      if (!value(v)) return false;
      if (v.empty() || v.front() == '-') {
        error = std::string(arg) + " needs a file, not '" + std::string(v) + "'";
        return false;
      }
      (arg == "--record" ? o.recordFile : o.replayFile) = std::string(v);
    } else {
      error = "unknown option '" + std::string(arg) + "'";
      return false;
    }
  }
  return true;
}

}  // namespace beltway
