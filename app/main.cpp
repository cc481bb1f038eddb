// beltway: the game's executable. Until the game's scenes land, it runs a headless engine demo
// built from the scene asset assets/scenes/Demo.json: a belt that releases bags on a timer, each
// bag riding to the end and leaving the hall.

#include <cstdio>
#include <exception>
#include <string>

#include "app/Demo.h"
#include "app/Options.h"
#include "toolkit/ToolkitTypes.h"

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
  try {
    // Every type that scene data may name is registered before the first scene is read.
    EngineExtensions::RegisterToolkitTypes();  // the engine's types first, then the toolkit's
    beltway::RegisterDemoTypes();
    return beltway::RunDemo(options);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "beltway: %s\n", e.what());
    return 1;
  }
}
