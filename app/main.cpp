// beltway: the game's executable. It plays Beltway from the scene asset assets/scenes/Game.json,
// in a window when a display is there, else headless.

#include <cstdio>
#include <exception>
#include <string>

#include "app/Autoplay.h"
#include "app/Game.h"
#include "app/Options.h"
#include "engine/core/NumberCulture.h"
#include "engine/data/TypeReference.h"
#include "engine/data/TypeRegistry.h"
#include "gamedebug/GameDebugTypes.h"

int main(int argc, char** argv) {
  beltway::Options options;
  std::string error;
  if (!beltway::ParseOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "beltway: %s (see beltway --help)\n", error.c_str());
    return 2;
  }
  if (options.help || options.version) {
    const std::string text = options.help ? beltway::Usage() : beltway::VersionLine() + "\n";
    std::fputs(text.c_str(), stdout);
    return 0;
  }
  // Numbers for people (the frame counter, the value rows) in the chosen culture, in every mode.
  if (!options.locale.empty()) engine::NumberCulture::SetCurrent(engine::NumberCulture::FromLocaleName(options.locale));
  try {
    // Every type that scene data may name is registered before the first scene is read.
    RegisterGameDebugTypes();  // the engine's, the toolkit's, the game's and the debug tools'
    if (options.dumpTypes) {
      std::fputs((engine::WriteTypeReference(engine::Types()) + "\n").c_str(), stdout);
      return 0;
    }
    if (!options.replayFile.empty()) return beltway::RunReplay(options);
    if (options.report) return beltway::RunReport(options);
    if (options.headless && options.autoplay) return beltway::RunAutoplay(options);
    return beltway::RunGame(options);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "beltway: %s\n", e.what());
    return 1;
  }
}
