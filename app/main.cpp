// beltway: the game's executable. Until the game's scenes land, it runs a headless engine demo:
// a belt that releases bags on a timer, each bag riding to the end and leaving the hall.

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/Demo.h"
#include "app/Options.h"
#include "engine/core/Log.h"

int main(int argc, char** argv) {
  beltway::Options options;
  std::string error;
  if (!beltway::ParseOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "beltway: %s\n\n%s", error.c_str(), beltway::Usage());
    return 2;
  }
  if (options.help) {
    std::fputs(beltway::Usage(), stdout);
    return 0;
  }
  return beltway::RunDemo(options);
}
