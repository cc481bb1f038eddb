#include "app/Options.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <limits>
#include <map>
#include <string_view>
#include <type_traits>

#ifndef BELTWAY_VERSION
#error "BELTWAY_VERSION is the CMake project version, given by app/CMakeLists.txt"
#endif

namespace beltway {

namespace {

// Numbers as the help text and the refusals show them: integers in full, floats in %g.
template <class T>
std::string Format(T value) {
  if constexpr (std::is_floating_point_v<T>) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
  } else {
    return std::to_string(value);
  }
}

// The whole of `text` as a decimal number of type T: no sign for unsigned types, no leading '+',
// no hex, no blanks. Out-of-range text (1e39 as a float) is refused, and so are "inf" and "nan"
// by every Range below.
template <class T>
bool ParseNumber(std::string_view text, T& out) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

// As ParseNumber; a float may also be written as a fraction of two numbers, "1/30".
template <class T>
bool ParseNumberOrFraction(std::string_view text, T& out) {
  if constexpr (std::is_floating_point_v<T>) {
    const size_t slash = text.find('/');
    if (slash != std::string_view::npos) {
      T a{}, b{};
      if (!ParseNumber(text.substr(0, slash), a) || !ParseNumber(text.substr(slash + 1), b) || !(b > 0)) return false;
      out = a / b;
      return true;
    }
  }
  return ParseNumber(text, out);
}

// The values a numeric flag takes: [low, high], or (low, high] when `lowOpen`. NaN is in none.
template <class T>
struct Range {
  T low, high;
  bool lowOpen = false;

  bool Contains(T value) const { return (lowOpen ? value > low : value >= low) && value <= high; }
  std::string Text() const { return (lowOpen ? "(" : "[") + Format(low) + ", " + Format(high) + "]"; }
};
constexpr bool kLowOpen = true;

// "WIDTHxHEIGHT", each a whole number in `kSide`.
constexpr Range<int> kSide{1, 16384};
bool ParseSize(std::string_view text, int& width, int& height) {
  const size_t x = text.find('x');
  int w = 0, h = 0;
  if (x == std::string_view::npos || !ParseNumber(text.substr(0, x), w) ||
      !ParseNumber(text.substr(x + 1), h) || !kSide.Contains(w) || !kSide.Contains(h))
    return false;
  width = w;
  height = h;
  return true;
}

// "A<sep>B", each a whole number in `range`.
bool ParsePair(std::string_view text, std::string_view sep, Range<int> range, int& a, int& b) {
  const size_t at = text.find(sep);
  int x = 0, y = 0;
  if (at == std::string_view::npos || !ParseNumber(text.substr(0, at), x) ||
      !ParseNumber(text.substr(at + sep.size()), y) ||
      !range.Contains(x) || !range.Contains(y))
    return false;
  a = x;
  b = y;
  return true;
}

// "N,N,...": whole numbers in `range`, at least one.
bool ParseList(std::string_view text, Range<int> range, std::vector<int>& out) {
  std::vector<int> values;
  for (;;) {
    const size_t comma = text.find(',');
    int value = 0;
    if (!ParseNumber(text.substr(0, comma), value) || !range.Contains(value)) return false;
    values.push_back(value);
    if (comma == std::string_view::npos) break;
    text = text.substr(comma + 1);
  }
  out = std::move(values);
  return true;
}

// A POSIX locale name: language[_TERRITORY][.codeset][@modifier] ("de_DE", "fr", "pt_BR.UTF-8",
// "C", "POSIX"): letters for the language and the territory, then letters, digits, '-' and '_'.
bool IsLocaleName(std::string_view text) {
  auto letters = [](std::string_view part) {
    return !part.empty() && part.size() <= 8 &&
           std::all_of(part.begin(), part.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
  };
  auto word = [](std::string_view part) {
    return !part.empty() && part.size() <= 32 && std::all_of(part.begin(), part.end(), [](char c) {
      return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_';
    });
  };
  std::string_view rest = text;
  const size_t at = rest.find('@');
  if (at != std::string_view::npos && !word(rest.substr(at + 1))) return false;
  rest = rest.substr(0, at);
  const size_t dot = rest.find('.');
  if (dot != std::string_view::npos && !word(rest.substr(dot + 1))) return false;
  rest = rest.substr(0, dot);
  const size_t bar = rest.find('_');
  if (bar != std::string_view::npos && !letters(rest.substr(bar + 1))) return false;
  return letters(rest.substr(0, bar));
}

// A preset's name as assets/skills.json writes it: lower-case letters, digits, '-' and '_'.
bool IsPresetName(std::string_view text) {
  return !text.empty() && text.size() <= 32 && std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
  });
}

// Help: the flags, their value's name, what they mean, the range, and the default when the flag
// has one worth stating.
class HelpFormatter : public CLI::Formatter {
 public:
  std::string make_option_desc(const CLI::Option* option) const override {
    std::string text = option->get_description();
    if (!option->get_default_str().empty()) text += " (default " + option->get_default_str() + ")";
    return text;
  }
};

// The table's builder. Each flag is added with one call that binds it to its field, names its
// value, checks it, and remembers what the value must be so that a refusal can say so.
class FlagTable {
 public:
  explicit FlagTable(CLI::App& app) : app_(app) {}

  CLI::Option* Flag(const std::string& names, bool& field, const std::string& help) {
    return app_.add_flag(names, field, help)->disable_flag_override();
  }

  // A number in `range`; its default is the field's value when the table is built.
  template <class T>
  CLI::Option* Number(const std::string& name, const std::string& valueName, T& field, Range<T> range,
                      const std::string& help) {
    const std::string needs = (std::is_integral_v<T> ? "a whole number in " : "a number in ") + range.Text();
    return Value(app_.add_option(name, field, help + ", in " + range.Text()), valueName, needs,
                 [range](std::string& text) {
                   T value{};
                   if (!ParseNumberOrFraction(text, value) || !range.Contains(value)) return false;
                   // CLI11 converts the text again on its own terms (base prefixes, strtold): give
                   // it exactly the value checked here.
                   if constexpr (std::is_floating_point_v<T>) {
                     char shortest[64];
                     auto [end, ec] = std::to_chars(shortest, shortest + sizeof shortest, value);
                     text.assign(shortest, end);
                   } else {
                     text = std::to_string(value);
                   }
                   return true;
                 })
        ->default_str(Format(field));
  }

  // A folder or file path: not empty, and not starting with '-' (that is a flag whose value was
  // forgotten: `--data-dir --headless`); ./-name reaches such a file.
  CLI::Option* Path(const std::string& name, const std::string& valueName, std::filesystem::path& field,
                    const std::string& what, const std::string& help) {
    return Value(app_.add_option(name, field, help), valueName, what,
                 [](std::string& text) { return !text.empty() && text.front() != '-'; });
  }

  // A word checked by `check`; `what` says what it must be.
  template <class Check>
  CLI::Option* Word(const std::string& name, const std::string& valueName, std::string& field,
                    const std::string& what, Check check, const std::string& help) {
    return Value(app_.add_option(name, field, help), valueName, what,
                 [check](std::string& text) { return check(std::string_view(text)); });
  }

  // A flag with an optional file: alone it keeps the field's default, with a value it sets it.
  CLI::Option* OptionalPath(const std::string& name, const std::string& valueName, bool& given,
                            std::filesystem::path& field, const std::string& help) {
    return Value(app_.add_option_function<std::vector<std::string>>(
                         name,
                         [&given, &field](const std::vector<std::string>& values) {
                           given = true;
                           if (!values.empty() && !values.front().empty()) field = values.front();
                         },
                         help)
                     ->expected(0, 1),
                 valueName, "a file", [](std::string& text) { return !text.empty() && text.front() != '-'; })
        ->default_str(field.string());
  }

  // A flag with an optional whole number in `range` (`given` is set either way).
  template <class T>
  CLI::Option* OptionalNumber(const std::string& name, const std::string& valueName, bool& given, T& field,
                              Range<T> range, const std::string& help) {
    return Value(app_.add_option_function<std::vector<std::string>>(
                         name,
                         [&given, &field](const std::vector<std::string>& values) {
                           given = true;
                           if (!values.empty() && !values.front().empty()) field = static_cast<T>(std::stoll(values.front()));
                         },
                         help + ", in " + range.Text())
                     ->expected(0, 1),
                 valueName, "a whole number in " + range.Text(), [range](std::string& text) {
                   T value{};
                   const char* end = text.data() + text.size();
                   const auto [at, ec] = std::from_chars(text.data(), end, value);
                   return ec == std::errc() && at == end && range.Contains(value);
                 });
  }

  // WIDTHxHEIGHT into two fields.
  CLI::Option* Size(const std::string& name, int& width, int& height, const std::string& help) {
    const std::string needs = "WIDTHxHEIGHT, each in " + kSide.Text();
    return Value(app_.add_option_function<std::string>(
                     name, [&width, &height](const std::string& text) { ParseSize(text, width, height); },
                     help + ", each in " + kSide.Text()),
                 "WxH", needs,
                 [](std::string& text) {
                   int w = 0, h = 0;
                   return ParseSize(text, w, h);
                 })
        ->default_str(std::to_string(width) + "x" + std::to_string(height));
  }

  // Two whole numbers in `range` written "A<sep>B" (valueName says which), into two fields.
  CLI::Option* Pair(const std::string& name, const std::string& valueName, std::string sep, int& a, int& b,
                    Range<int> range, const std::string& help) {
    const std::string needs = valueName + ", each a whole number in " + range.Text();
    return Value(app_.add_option_function<std::string>(
                     name, [&a, &b, sep, range](const std::string& text) { ParsePair(text, sep, range, a, b); },
                     help + ", each in " + range.Text()),
                 valueName, needs,
                 [sep, range](std::string& text) {
                   int x = 0, y = 0;
                   return ParsePair(text, sep, range, x, y);
                 })
        ->default_str(std::to_string(a) + sep + std::to_string(b));
  }

  // Whole numbers in `range` written "N,N,...", into a list.
  CLI::Option* List(const std::string& name, const std::string& valueName, std::vector<int>& field, Range<int> range,
                    const std::string& help) {
    const std::string needs = "whole numbers in " + range.Text() + " separated by commas";
    std::string shown;
    for (int v : field) shown += (shown.empty() ? "" : ",") + std::to_string(v);
    return Value(app_.add_option_function<std::string>(
                     name, [&field, range](const std::string& text) { ParseList(text, range, field); },
                     help + ", each in " + range.Text()),
                 valueName, needs,
                 [range](std::string& text) {
                   std::vector<int> values;
                   return ParseList(text, range, values);
                 })
        ->default_str(shown);
  }

  // What `name`'s value must be, or nullptr when `name` is no valued flag of the table.
  const std::string* Needs(const std::string& name) const {
    auto it = needs_.find(name);
    return it == needs_.end() ? nullptr : &it->second;
  }

 private:
  template <class Check>
  CLI::Option* Value(CLI::Option* option, const std::string& valueName, const std::string& needs,
                     Check check) {
    needs_[option->get_name()] = needs;
    // A transform, not a check: the check may rewrite the text into the form CLI11 converts.
    return option->option_text(valueName)->transform(CLI::Validator(
        [needs, check](std::string& text) -> std::string {
          return check(text) ? std::string() : "needs " + needs + ", not '" + text + "'";
        },
        ""));
  }

  CLI::App& app_;
  std::map<std::string, std::string> needs_;
};

// The table of flags: one line each, in the order of the help text. A new flag is a field of
// Options and a line here.
void AddFlags(FlagTable& t, Options& o) {
  t.Flag("--headless", o.headless, "run without a window (also chosen when no display can be opened)");
  t.Flag("--autoplay", o.autoplay, "let the autopilot play");
  t.Number("--seconds", "S", o.seconds, Range<float>{0.f, 86400.f, kLowOpen},
           "length of a headless run in game seconds");
  t.Number("--frame-time", "S", o.frameTime, Range<float>{1e-4f, 1.f},
           "simulated frame time of a headless run in seconds (a number or a fraction such as 1/30)")
      ->default_str("1/60");
  t.Path("--data-dir", "DIR", o.dataFolder, "a folder", "persistent data folder (also BELTWAY_DATA_DIR)");
  t.Path("--assets-dir", "DIR", o.assetsFolder, "a folder", "assets folder (scenes, templates, name lists)");
  t.Number("--seed", "N", o.seed, Range<unsigned>{0, std::numeric_limits<unsigned>::max()},
           "seed of the shared random generator")
      ->each([&o](const std::string&) { o.seedGiven = true; })
      ->default_str("");
  t.Size("--screen", o.screenWidth, o.screenHeight, "headless screen size in pixels");
  t.Size("--window", o.windowWidth, o.windowHeight, "window size in screen points");
  t.Pair("--safe-area", "TOP,BOTTOM", ",", o.safeAreaTop, o.safeAreaBottom, Range<int>{0, 4096},
         "safe-area insets (a notch, a home bar): pixels of --screen headless, points of --window");
  t.Pair("--aspect", "W:H", ":", o.aspectWidth, o.aspectHeight, Range<int>{1, 100},
         "aspect of the picture, letterboxed inside the screen or window");
  t.Path("--capture", "DIR", o.captureFolder, "a folder",
         "save the window's frames as numbered PNGs in this folder while the game runs");
  t.Number("--capture-every", "S", o.captureEvery, Range<float>{0.01f, 60.f},
           "seconds of real time between two captured frames");
  t.Path("--screenshot", "PATH", o.screenshotPath, "a file",
         "save the window's frame as a PNG after a while, then quit");
  t.Number("--screenshot-after", "S", o.screenshotAfter, Range<float>{0.f, 3600.f},
           "seconds before the screenshot");
  // Not given, a game goes on from the stored level; only a headless autoplay run starts at 1.
  t.Number("--level", "N", o.level, Range<int>{1, 100000}, "first level to play, as the player sees it")
      ->each([&o](const std::string&) { o.levelGiven = true; })
      ->default_str("the stored level; 1 for a headless autoplay run");
  t.Number("--levels", "K", o.levels, Range<int>{1, 100000}, "levels an autoplay run plays, on through the win panel")
      ->each([&o](const std::string&) { o.levelsGiven = true; });
  t.Word("--skill", "NAME", o.skill, "a preset name such as casual", IsPresetName,
         "the autopilot plays as this preset of assets/skills.json (novice, casual, expert; default: expert)");
  t.Number("--timeout", "S", o.timeout, Range<float>{0.f, 86400.f, kLowOpen}, "game seconds a level may last, then lost");
  t.OptionalPath("--report", "[FILE]", o.report, o.reportFile,
                 "play every level with every skill preset over seeds 1..N, write the win-rate report");
  t.Number("--seeds", "N", o.seeds, Range<int>{1, 100000}, "with --report: seeds per level and preset");
  t.Number("--jobs", "N", o.jobs, Range<int>{1, 1024}, "with --report or --generate-levels: worker processes")
      ->default_str("one per core");
  t.Pair("--generate-levels", "FIRST..LAST", "..", o.generateFirst, o.generateLast, Range<int>{1, 100000},
         "make levels FIRST to LAST for the --curve file and append them to the scene's levels")
      ->each([&o](const std::string&) { o.generate = true; })
      ->default_str("");
  t.Path("--curve", "FILE", o.curveFile, "a file",
         "with --generate-levels: the target curve (win rate and shapes per level), such as assets/curve.json");
  t.Path("--record", "FILE", o.recordFile, "a file", "write a recording of the run (seed, level, input per frame)");
  t.Path("--replay", "FILE", o.replayFile, "a file", "play a recording back headless and print its hash");
  t.Flag("--no-debug", o.noDebug, "play without the debug tools (F1 panel, frame counter, value rows)");
  t.Flag("--watch", o.watch, "reload the level when its level file changes on disk");
  t.OptionalNumber("--edit", "[LEVEL]", o.edit, o.editLevel, Range<int>{1, 100000},
                   "open the level editor in the window on this level, as the player sees it (default: the one played)");
  t.Word("--locale", "NAME", o.locale, "a locale name such as de_DE", IsLocaleName,
         "number culture of this locale (decimal comma or point), e.g. de_DE");
  t.Flag("--bench", o.bench,
         "measure every level played by the autopilot and a stress hall by phase of the frame, print the table");
  t.Path("--json", "FILE", o.jsonFile, "a file", "with --bench: also write the figures to this JSON file");
  t.Path("--history", "DIR", o.historyFolder, "a folder",
         "with --bench: append the run's key figures to DIR/<cpu-model>-<cores>c.csv");
  t.Number("--bench-frames", "N", o.benchFrames, Range<int>{0, 1000000},
           "with --bench: frames each level is played for (0: each to its end)");
  t.Number("--stress-frames", "N", o.stressFrames, Range<int>{1, 100000},
           "with --bench: frames the stress hall is measured over per bag count");
  t.List("--stress-bags", "N,N,...", o.stressBags, Range<int>{1, 20000}, "with --bench: bag counts of the stress hall");
  t.Flag("--dump-types", o.dumpTypes, "print the scene file format (every registered type) as Markdown and quit");
  t.Flag("--version", o.version, "print the version and quit");
  t.Flag("-h,--help", o.help, "print this text and quit");
}

void Build(CLI::App& app, FlagTable& table, Options& options) {
  app.set_help_flag();  // --help is a flag of the table like any other
  app.formatter(std::make_shared<HelpFormatter>());
  // A repeated flag: the last value wins (every value is still checked).
  app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
  AddFlags(table, options);
}

// One line for a refused command line, naming the flag and what it needs.
std::string Describe(const CLI::ParseError& e, const CLI::App& app, const FlagTable& table) {
  if (dynamic_cast<const CLI::ExtrasError*>(&e)) {
    const std::vector<std::string> extras = app.remaining();
    if (!extras.empty())
      return extras.front().starts_with('-') ? "unknown flag '" + extras.front() + "'"
                                             : "unexpected argument '" + extras.front() + "'";
  }
  // CLI11 starts the message with the flag's name (a flag given a value: without its dashes),
  // then ':' or ' '.
  const std::string what = e.what();
  std::string name = what.substr(0, what.find_first_of(": "));
  const CLI::Option* option = app.get_option_no_throw(name);
  if (option == nullptr && !name.starts_with('-')) option = app.get_option_no_throw(name = "--" + name);
  if (option == nullptr) return what;
  const std::string* needs = table.Needs(option->get_name());
  if (needs == nullptr) return name + " takes no value";  // a flag with "=value"
  if (dynamic_cast<const CLI::ValidationError*>(&e) && what.size() > name.size() + 2)
    return name + " " + what.substr(name.size() + 2);
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&e)) return name + " needs a value: " + *needs;
  return what;
}

}  // namespace

bool ParseOptions(int argc, const char* const* argv, Options& options, std::string& error) {
  CLI::App app("", "beltway");
  FlagTable table(app);
  Build(app, table, options);
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    error = Describe(e, app, table);
    return false;
  }
  // Flags that only a window can honour: headless they would do nothing and say nothing.
  if (options.headless && !options.screenshotPath.empty()) {
    error = "--screenshot needs a window: it cannot be used with --headless";
    return false;
  }
  if (options.headless && options.edit) {
    error = "--edit needs a window: it cannot be used with --headless";
    return false;
  }
  if (options.headless && !options.captureFolder.empty()) {
    error = "--capture needs a window: it cannot be used with --headless";
    return false;
  }
  if (options.generate != !options.curveFile.empty()) {
    error = options.generate ? "--generate-levels needs --curve FILE: the target curve to make the levels for"
                             : "--curve is read only by --generate-levels";
    return false;
  }
  if (options.generate && options.generateFirst > options.generateLast) {
    error = "--generate-levels needs FIRST..LAST with FIRST at most LAST, not " + std::to_string(options.generateFirst) +
            ".." + std::to_string(options.generateLast);
    return false;
  }
  return true;
}

std::string Usage() {
  CLI::App app("", "beltway");
  FlagTable table(app);
  Options defaults;
  Build(app, table, defaults);
  return app.help();
}

std::string VersionLine() {
  return "beltway " BELTWAY_VERSION;
}

}  // namespace beltway
