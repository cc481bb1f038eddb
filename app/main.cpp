// beltway: the game's executable. It plays Beltway from the scene asset assets/scenes/Game.json,
// in a window when a display is there, else headless.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "app/Autoplay.h"
#include "app/Bench.h"
#include "app/Game.h"
#include "app/GenerateLevels.h"
#include "app/Options.h"
#include "engine/core/NumberCulture.h"
#include "engine/data/TypeReference.h"
#include "engine/data/TypeRegistry.h"
#include "gamedebug/GameDebugTypes.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <vector>

namespace {

// clang-format off
// The page's query as flags: "?autoplay&level=3" is "--autoplay --level 3". Answers a heap string
// of NUL-separated words (freed by the caller), or null outside a page (the Node build, which
// takes the process's command line).
EM_JS(char*, beltway_query_words, (), {
  if (typeof window === 'undefined') return 0;
  var words = [];
  new URLSearchParams(window.location.search).forEach(function(value, key) {
    words.push('--' + key);
    if (value !== '') words.push(value);
  });
  var text = words.join('\u0000') + '\u0000';
  var size = lengthBytesUTF8(text) + 1;
  var out = _malloc(size);
  stringToUTF8(text, out, size);
  return out;
});
// clang-format on

// The command line of the page: the packed assets and fonts, the data folder in the browser's
// storage (app/web/beltway.html mounts it), then the query's flags. A player gets no debug tools:
// only a query naming `debug` (?debug) keeps them, as the desktop game has them. Empty outside a
// page.
std::vector<std::string> PageArguments() {
  char* words = beltway_query_words();
  if (!words) return {};
  std::vector<std::string> args = {"beltway", "--assets-dir", "/assets", "--data-dir", "/data"};
  bool debug = false;
  bool valueOfDebug = false;  // ?debug=1: the word after "--debug" is its value, not a flag
  for (const char* w = words; *w; w += std::strlen(w) + 1) {
    const bool flag = std::strncmp(w, "--", 2) == 0;
    if (valueOfDebug && !flag) continue;
    valueOfDebug = std::strcmp(w, "--debug") == 0;
    if (valueOfDebug) {
      debug = true;
      continue;
    }
    args.emplace_back(w);
  }
  std::free(words);
  if (!debug) args.emplace_back("--no-debug");
  return args;
}

}  // namespace
#endif

int main(int argc, char** argv) {
#ifdef __EMSCRIPTEN__
  const std::vector<std::string> pageArgs = PageArguments();
  std::vector<char*> pageArgv;
  for (const std::string& a : pageArgs) pageArgv.push_back(const_cast<char*>(a.c_str()));
  if (!pageArgv.empty()) {
    argc = static_cast<int>(pageArgv.size());
    argv = pageArgv.data();
  }
#endif
  beltway::Options options;
  std::string error;
  if (!beltway::ParseOptions(argc, argv, options, error)) {
    std::fprintf(stderr, "beltway: %s (see beltway --help)\n", error.c_str());
    return 2;
  }
  // --watch reloads the level of a game played in a window or a plain headless run; the runs that
  // play levels on an engine of their own would ignore it.
  const char* withoutWatch = options.bench                          ? "--bench"
                             : !options.replayFile.empty()          ? "--replay"
                             : options.report                       ? "--report"
                             : options.generate                     ? "--generate-levels"
                             : options.headless && options.autoplay ? "--headless --autoplay"
                                                                    : nullptr;
  if (options.watch && withoutWatch && !options.help && !options.version) {
    std::fprintf(stderr,
                 "beltway: --watch does nothing with %s: it reloads the level of a game in a window or a "
                 "plain headless run (see beltway --help)\n",
                 withoutWatch);
    return 2;
  }
  if (!options.skill.empty() && !(options.autoplay || options.report)) {
    std::fprintf(stderr, "beltway: --skill plays only with --autoplay or --report (see beltway --help)\n");
    return 2;
  }
  if (options.help || options.version) {
    const std::string text = options.help ? beltway::Usage() : beltway::VersionLine() + "\n";
    std::fputs(text.c_str(), stdout);
    return 0;
  }
  // Numbers for people (the frame counter, the value rows) in the chosen culture, in every mode.
  if (!options.locale.empty()) {
    if (!engine::NumberCulture::KnowsLocaleName(options.locale))
      std::fprintf(stderr, "beltway: the locale %s names a language this game does not know; numbers keep a decimal point\n",
                   options.locale.c_str());
    engine::NumberCulture::SetCurrent(engine::NumberCulture::FromLocaleName(options.locale));
  }
  try {
    // Every type that scene data may name is registered before the first scene is read.
    RegisterGameDebugTypes();  // the engine's, the toolkit's, the game's and the debug tools'
    if (options.dumpTypes) {
      std::fputs((engine::WriteTypeReference(engine::Types()) + "\n").c_str(), stdout);
      return 0;
    }
    if (options.bench) return beltway::RunBench(options);
    if (!options.replayFile.empty()) return beltway::RunReplay(options);
    if (options.report) return beltway::RunReport(options);
    if (options.generate) return beltway::RunGenerateLevels(options);
    if (options.headless && options.autoplay) return beltway::RunAutoplay(options);
    return beltway::RunGame(options);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "beltway: %s\n", e.what());
    return 1;
  }
}
