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
}  // namespace

const char* Usage() {
  return "usage: beltway [options]\n"
         "  --headless           run without a window (the default for now)\n"
         "  --autoplay           let the autopilot play\n"
         "  --seconds N          length of a headless run in game seconds (default 10)\n"
         "  --frame-time S       simulated frame time of a headless run (default 1/60)\n"
         "  --data-dir DIR       persistent data folder (also BELTWAY_DATA_DIR)\n"
         "  --assets-dir DIR     assets folder (scenes, templates, name lists)\n"
         "  --seed N             seed of the shared random generator\n"
         "  --screen WxH         screen size in pixels (default 1080x1920)\n"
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
      size_t x = v.find('x');
      unsigned w = 0, h = 0;
      if (x == std::string_view::npos || !ParseUnsigned(v.substr(0, x), w) || !ParseUnsigned(v.substr(x + 1), h) ||
          w == 0 || h == 0 || w > 16384 || h > 16384) {
        error = "--screen needs WIDTHxHEIGHT, not '" + std::string(v) + "'";
        return false;
      }
      o.screenWidth = static_cast<int>(w);
      o.screenHeight = static_cast<int>(h);
    } else {
      error = "unknown option '" + std::string(arg) + "'";
      return false;
    }
  }
  return true;
}

}  // namespace beltway
