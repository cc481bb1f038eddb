// The command line of the beltway executable: good lines set the right fields, bad ones are refused
// with one line naming the flag and what it needs, and the help text comes from the same table.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/Options.h"

namespace beltway {
namespace {

// What one command line gave. The fields start out as a refusal with default options, so a test
// reads nothing uninitialised.
struct Parsed {
  bool ok = false;
  Options options;
  std::string error;
};

// Runs the parser as main would, with the program's name put in as argument 0. A new Parsed for
// each call keeps options and errors from leaking between cases.
Parsed Parse(std::vector<std::string> args) {
  args.insert(args.begin(), "beltway");
  std::vector<const char*> argv;
  // The pointers lead into the strings of `args`, so the name has to be inserted before this loop:
  // an insert moves the strings. Looping by reference matters too, as pointers into a copy would
  // dangle.
  for (const std::string& a : args) argv.push_back(a.c_str());
  Parsed p;
  // There is no closing null pointer in this argv, unlike the one main gets, so the parser has to
  // stop by the count.
  p.ok = ParseOptions(static_cast<int>(argv.size()), argv.data(), p.options, p.error);
  return p;
}

// Labels a failing case. The quotes keep an empty argument and inner spaces visible:
// {"--assets-dir", ""} reads '--assets-dir' ''.
std::string Join(const std::vector<std::string>& args) {
  std::string text;
  for (const std::string& a : args) {
    if (!text.empty()) text += ' ';
    text.append(1, '\'').append(a).append(1, '\'');
  }
  return text;
}

TEST(Options, NoFlagsGiveTheDefaults) {
  Parsed p = Parse({});
  ASSERT_TRUE(p.ok) << p.error;
  const Options& o = p.options;
  EXPECT_FALSE(o.help || o.version || o.headless || o.autoplay || o.seedGiven);
  EXPECT_EQ(o.seconds, 10.f);
  // An exact comparison of floats: the default has to be the very value that 1.f / 60.f gives, not
  // a rounded decimal such as 0.0167.
  EXPECT_EQ(o.frameTime, 1.f / 60.f);
  EXPECT_TRUE(o.dataFolder.empty() && o.assetsFolder.empty() && o.screenshotPath.empty());
  EXPECT_EQ(o.screenWidth, 1080);
  EXPECT_EQ(o.screenHeight, 1920);
  EXPECT_EQ(o.windowWidth, 540);
  EXPECT_EQ(o.windowHeight, 960);
  EXPECT_EQ(o.screenshotAfter, 1.f);
  EXPECT_FALSE(o.noDebug || o.watch);
  EXPECT_TRUE(o.locale.empty());
}

// Each case looks just at the fields its flags concern, through a function of its own. The cases
// also cover how words are split: a value after a space or after "=", and flags whose value may be
// left out.
TEST(Options, GoodCommandLinesSetTheirFields) {
  struct Case {
    std::vector<std::string> args;
    std::function<void(const Options&)> check;
  };
  const std::vector<Case> cases = {
      // Every flag, the numbers at the edges of their ranges.
      {{"--autoplay",         "--seconds",  "86400",        "--frame-time", "1e-4",
        "--data-dir",         "data",       "--assets-dir", "assets",   "--seed",       "4294967295",
        "--screen",           "1x16384",    "--window",     "720x1280", "--screenshot", "shot.png",
        "--screenshot-after", "0"},
       [](const Options& o) {
         EXPECT_TRUE(o.autoplay && o.seedGiven);
         EXPECT_FALSE(o.help || o.version);
         // The upper end belongs to the range, while 0 at the lower end does not.
         EXPECT_EQ(o.seconds, 86400.f);
         // The float nearest to 0.0001 lies slightly below it (about 0.0000999999975). A parser
         // that narrows to float first and then compares with the double 0.0001 would refuse its
         // own lower limit.
         EXPECT_EQ(o.frameTime, 1e-4f);
         EXPECT_EQ(o.dataFolder, "data");
         EXPECT_EQ(o.assetsFolder, "assets");
         // The largest 32-bit unsigned value: reading the seed through a signed 32-bit number
         // would lose it.
         EXPECT_EQ(o.seed, 4294967295u);
         EXPECT_EQ(o.screenWidth, 1);
         EXPECT_EQ(o.screenHeight, 16384);
         EXPECT_EQ(o.windowWidth, 720);
         EXPECT_EQ(o.windowHeight, 1280);
         EXPECT_EQ(o.screenshotPath, "shot.png");
         EXPECT_EQ(o.screenshotAfter, 0.f);
       }},
      {{"--headless", "--frame-time", "1/30"}, [](const Options& o) { EXPECT_EQ(o.frameTime, 1.f / 30.f); }},
      {{"--seconds=2.5", "--frame-time", "1"},
       [](const Options& o) {
         // The value may be joined to its flag with "=", and the case mixes both forms in one
         // line.
         EXPECT_EQ(o.seconds, 2.5f);
         EXPECT_EQ(o.frameTime, 1.f);
       }},
      {{"--seconds", "1e-3", "--screenshot-after", "3600"},
       [](const Options& o) {
         EXPECT_EQ(o.seconds, 1e-3f);
         EXPECT_EQ(o.screenshotAfter, 3600.f);
       }},
      // The autoplay, report and replay flags; --report takes its file or none.
      {{"--level", "100000", "--levels", "1", "--timeout", "86400", "--report", "--record", "run.jsonl"},
       [](const Options& o) {
         EXPECT_EQ(o.level, 100000);
         EXPECT_EQ(o.levels, 1);
         EXPECT_EQ(o.timeout, 86400.f);
         EXPECT_TRUE(o.report);
         // The word after --report is another flag, so it is not taken as the file: the default
         // path stands and --record still gets its own value.
         EXPECT_EQ(o.reportFile, "docs/level-report.md");
         EXPECT_EQ(o.recordFile, "run.jsonl");
       }},
      {{"--report", "--skill", "casual", "--seeds", "100000", "--jobs", "1", "--levels", "2"},
       [](const Options& o) {
         // levelsGiven tells a typed --levels from the default count. The next case, --report
         // alone, expects it to be false.
         EXPECT_TRUE(o.report && o.levelsGiven);
         EXPECT_EQ(o.skill, "casual");
         EXPECT_EQ(o.seeds, 100000);
         EXPECT_EQ(o.jobs, 1);
       }},
      {{"--report"}, [](const Options& o) { EXPECT_TRUE(o.skill.empty() && o.seeds == 50 && o.jobs == 0 && !o.levelsGiven); }},
      {{"--report", "out/report.md", "--replay", "run.jsonl"},
       [](const Options& o) {
         EXPECT_TRUE(o.report);
         EXPECT_EQ(o.reportFile, "out/report.md");
         EXPECT_EQ(o.replayFile, "run.jsonl");
       }},
      // A seed is decimal, leading zeros and all; seed 0 is a given seed too.
      {{"--seed", "010"}, [](const Options& o) { EXPECT_TRUE(o.seedGiven && o.seed == 10u); }},
      {{"--seed", "0"}, [](const Options& o) { EXPECT_TRUE(o.seedGiven && o.seed == 0u); }},
      // A repeated flag: the last value wins.
      {{"--seconds", "1", "--seconds", "2", "--window", "10x20", "--window", "30x40"},
       [](const Options& o) {
         // For a size the later flag replaces both numbers, so no width of one is left beside the
         // height of the other.
         EXPECT_EQ(o.seconds, 2.f);
         EXPECT_EQ(o.windowWidth, 30);
         EXPECT_EQ(o.windowHeight, 40);
       }},
      // A path that starts with a dash is reached through ./
      {{"--data-dir", "./-odd"}, [](const Options& o) { EXPECT_EQ(o.dataFolder, "./-odd"); }},
      // A phone with a notch, its aspect, and a capture of its frames.
      {{"--screen", "1080x2340", "--safe-area", "132,0", "--aspect", "1:2", "--capture", "frames",
        "--capture-every", "0.05"},
       [](const Options& o) {
         // The order is top, then bottom. Zero is accepted at either side, unlike in --screen or
         // --aspect, where the numbers start at 1.
         EXPECT_EQ(o.safeAreaTop, 132);
         EXPECT_EQ(o.safeAreaBottom, 0);
         EXPECT_EQ(o.aspectWidth, 1);
         EXPECT_EQ(o.aspectHeight, 2);
         EXPECT_EQ(o.captureFolder, "frames");
         EXPECT_EQ(o.captureEvery, 0.05f);
       }},
      {{"--no-debug", "--watch", "--locale", "de_DE"},
       [](const Options& o) {
         EXPECT_TRUE(o.noDebug && o.watch);
         EXPECT_EQ(o.locale, "de_DE");
       }},
      // --edit takes the level to edit or none (the one played).
      {{"--edit"}, [](const Options& o) { EXPECT_TRUE(o.edit && o.editLevel == 0); }},
      {{"--edit", "12", "--window", "1000x700"}, [](const Options& o) { EXPECT_TRUE(o.edit && o.editLevel == 12); }},
      {{"--locale", "pt_BR.UTF-8@euro"}, [](const Options& o) { EXPECT_EQ(o.locale, "pt_BR.UTF-8@euro"); }},
      {{"--locale", "C"}, [](const Options& o) { EXPECT_EQ(o.locale, "C"); }},
      {{"--help"}, [](const Options& o) { EXPECT_TRUE(o.help && !o.version); }},
      {{"-h"}, [](const Options& o) { EXPECT_TRUE(o.help); }},
      {{"--version"}, [](const Options& o) { EXPECT_TRUE(o.version && !o.help); }},
      {{"--bench", "--json", "out/bench.json", "--history", "bench/results", "--bench-frames", "0",
        "--stress-frames", "5", "--stress-bags", "20000,1,7"},
       [](const Options& o) {
         EXPECT_TRUE(o.bench);
         EXPECT_EQ(o.jsonFile, "out/bench.json");
         EXPECT_EQ(o.historyFolder, "bench/results");
         // Zero is a valid count here, whereas --stress-frames starts at 1 and refuses it.
         EXPECT_EQ(o.benchFrames, 0);
         EXPECT_EQ(o.stressFrames, 5);
         // The counts keep the order they were typed in, unsorted, and 20000 and 1 are the two
         // ends of the range. The given list replaces the default one instead of adding to it.
         EXPECT_EQ(o.stressBags, (std::vector<int>{20000, 1, 7}));
       }},
      {{"--bench"},
       [](const Options& o) { EXPECT_EQ(o.stressBags, (std::vector<int>{100, 500, 1000, 2000, 5000})); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Join(c.args));
    Parsed p = Parse(c.args);
    // Stops the whole test at the first refused line, because the check would then read options
    // that were never fully set. The message printed is the parser's own.
    ASSERT_TRUE(p.ok) << p.error;
    // Runs while the trace above is in scope, so a failure inside the function also prints the
    // command line it came from.
    c.check(p.options);
  }
}

// The whole message is compared, so the wording, the range and the quoted value are all fixed. A
// flag that must have a value takes the next word even if it is a flag: "--seconds --headless"
// complains about '--headless' as a number. A flag with nothing after it gets the "needs a value"
// message instead.
TEST(Options, BadCommandLinesAreRefusedWithOneLineNamingTheFlag) {
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  // Shared beginnings of the messages; a case adds its value in quotes. NaN is false in every
  // ordered comparison, so a test for "too small or too large" would let it through: the value has
  // to be shown to lie inside the range. Minus zero equals zero and falls to the open lower end.
  // 86400.01 is refused even as a float, where it rounds to 86400.0078125.
  const std::string seconds = "--seconds needs a number in (0, 86400], not ";
  // A fraction is judged by its result as well as its form: 2/1 is well written but gives 2, above
  // the limit of 1, and 1/0 gives no usable number. 1/3x fails on the character left over after
  // the number.
  const std::string frameTime = "--frame-time needs a number in [0.0001, 1], not ";
  // The sign has to be refused before converting: the C library's strtoul accepts "-1" and wraps
  // it round to a huge value. 4294967296 is one past the top, and 0x10 is not read as hexadecimal.
  const std::string seed = "--seed needs a whole number in [0, 4294967295], not ";
  // "0x5" is a width of 0 and a height of 5 here, not a hexadecimal number, and fails because 0 is
  // below 1. Both numbers must be present and nothing may follow the second.
  const std::string screen = "--screen needs WIDTHxHEIGHT, each in [1, 16384], not ";
  // The list is refused as a whole and quoted as a whole, even when just one of its entries is
  // wrong. Spaces are not skipped, so "1, 2" fails.
  const std::string bags = "--stress-bags needs whole numbers in [1, 20000] separated by commas, not ";
  // Window-only flags are refused with --headless in either order, so that conflict cannot be
  // judged from the words read so far alone. An optional value is still checked once given:
  // "--edit 3x" is an error, not a bare --edit followed by a stray word.
  const std::vector<Case> cases = {
      // Values a run could never finish with, and the edges of the range.
      {{"--seconds", "inf"}, seconds + "'inf'"},
      {{"--seconds", "nan"}, seconds + "'nan'"},
      {{"--seconds", "1e30"}, seconds + "'1e30'"},
      {{"--seconds", "86400.01"}, seconds + "'86400.01'"},
      {{"--seconds", "0"}, seconds + "'0'"},
      {{"--seconds", "-0"}, seconds + "'-0'"},
      {{"--seconds", "-1"}, seconds + "'-1'"},
      {{"--frame-time", "1e-30"}, frameTime + "'1e-30'"},
      {{"--frame-time", "0"}, frameTime + "'0'"},
      {{"--frame-time", "1.5"}, frameTime + "'1.5'"},
      {{"--frame-time", "-inf"}, frameTime + "'-inf'"},
      {{"--frame-time", "1/0"}, frameTime + "'1/0'"},
      {{"--frame-time", "1/3x"}, frameTime + "'1/3x'"},
      {{"--frame-time", "2/1"}, frameTime + "'2/1'"},
      // Flags only a window honours, given to a headless run.
      {{"--headless", "--screenshot", "shot.png"}, "--screenshot needs a window: it cannot be used with --headless"},
      {{"--capture", "frames", "--headless"}, "--capture needs a window: it cannot be used with --headless"},
      {{"--screenshot-after", "3601"}, "--screenshot-after needs a number in [0, 3600], not '3601'"},
      {{"--level", "0"}, "--level needs a whole number in [1, 100000], not '0'"},
      {{"--levels", "100001"}, "--levels needs a whole number in [1, 100000], not '100001'"},
      {{"--timeout", "0"}, "--timeout needs a number in (0, 86400], not '0'"},
      {{"--replay"}, "--replay needs a value: a file"},
      {{"--seeds", "0"}, "--seeds needs a whole number in [1, 100000], not '0'"},
      {{"--jobs", "1025"}, "--jobs needs a whole number in [1, 1024], not '1025'"},
      {{"--skill", "Casual"}, "--skill needs a preset name such as casual, not 'Casual'"},
      {{"--skill", "../x"}, "--skill needs a preset name such as casual, not '../x'"},
      // Not numbers at all, or not quite.
      {{"--seconds", "abc"}, seconds + "'abc'"},
      {{"--seconds", "5s"}, seconds + "'5s'"},
      {{"--seconds", "1e39"}, seconds + "'1e39'"},  // beyond a float
      {{"--seconds="}, "--seconds needs a value: a number in (0, 86400]"},
      {{"--seed", "-1"}, seed + "'-1'"},
      {{"--seed", "4294967296"}, seed + "'4294967296'"},
      {{"--seed", "0x10"}, seed + "'0x10'"},
      {{"--seed", "1.5"}, seed + "'1.5'"},
      {{"--screen", "0x5"}, screen + "'0x5'"},
      {{"--screen", "16385x10"}, screen + "'16385x10'"},
      {{"--screen", "10"}, screen + "'10'"},
      {{"--screen", "x10"}, screen + "'x10'"},
      {{"--screen", "10x-5"}, screen + "'10x-5'"},
      {{"--window", "100x200x3"}, "--window needs WIDTHxHEIGHT, each in [1, 16384], not '100x200x3'"},
      {{"--safe-area", "10"}, "--safe-area needs TOP,BOTTOM, each a whole number in [0, 4096], not '10'"},
      {{"--safe-area", "-1,5"}, "--safe-area needs TOP,BOTTOM, each a whole number in [0, 4096], not '-1,5'"},
      {{"--aspect", "9x16"}, "--aspect needs W:H, each a whole number in [1, 100], not '9x16'"},
      {{"--aspect", "0:16"}, "--aspect needs W:H, each a whole number in [1, 100], not '0:16'"},
      // A missing value, also when the next word is another flag.
      {{"--seconds"}, "--seconds needs a value: a number in (0, 86400]"},
      {{"--headless", "--screenshot"}, "--screenshot needs a value: a file"},
      {{"--seconds", "--headless"}, seconds + "'--headless'"},
      {{"--data-dir", "--headless"}, "--data-dir needs a folder, not '--headless'"},
      {{"--assets-dir", ""}, "--assets-dir needs a folder, not ''"},
      // A bad value stays bad when a good one follows it.
      {{"--seconds", "inf", "--seconds", "1"}, seconds + "'inf'"},
      {{"--seconds", "1", "--seconds", "inf"}, seconds + "'inf'"},
      // Locale names: letters, then _TERRITORY, .codeset, @modifier; nothing that could be a path.
      {{"--locale", "de DE"}, "--locale needs a locale name such as de_DE, not 'de DE'"},
      {{"--locale", "../de"}, "--locale needs a locale name such as de_DE, not '../de'"},
      {{"--locale", "de_"}, "--locale needs a locale name such as de_DE, not 'de_'"},
      {{"--locale", ""}, "--locale needs a locale name such as de_DE, not ''"},
      {{"--locale"}, "--locale needs a value: a locale name such as de_DE"},
      {{"--watch=yes"}, "--watch takes no value"},
      {{"--edit", "0"}, "--edit needs a whole number in [1, 100000], not '0'"},
      {{"--edit", "3x"}, "--edit needs a whole number in [1, 100000], not '3x'"},
      {{"--headless", "--edit"}, "--edit needs a window: it cannot be used with --headless"},
      // Bag counts: whole numbers in range, comma-separated, none missing.
      {{"--stress-bags", "100,,500"}, bags + "'100,,500'"},
      {{"--stress-bags", "100,"}, bags + "'100,'"},
      {{"--stress-bags", "0"}, bags + "'0'"},
      {{"--stress-bags", "20001"}, bags + "'20001'"},
      {{"--stress-bags", "1, 2"}, bags + "'1, 2'"},
      {{"--stress-frames", "0"}, "--stress-frames needs a whole number in [1, 100000], not '0'"},
      {{"--json", "--bench"}, "--json needs a file, not '--bench'"},
      // Unknown words, and values given to flags that take none.
      {{"--bogus"}, "unknown flag '--bogus'"},
      {{"--headless", "-x"}, "unknown flag '-x'"},
      {{"--lvl", "3"}, "unknown flag '--lvl'"},
      {{"stray"}, "unexpected argument 'stray'"},
      {{"--headless=maybe"}, "--headless takes no value"},
      {{"--help=1"}, "--help takes no value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Join(c.args));
    Parsed p = Parse(c.args);
    // EXPECT rather than ASSERT, so one wrong case does not hide the ones after it.
    EXPECT_FALSE(p.ok);
    EXPECT_EQ(p.error, c.error);
  }
}

// Looks for pieces of the help text instead of comparing all of it, so descriptions can be
// reworded while the names, ranges and defaults checked here stay fixed.
TEST(Options, HelpListsEveryFlagWithItsRangeAndDefault) {
  const std::string usage = Usage();
  // The newline and two spaces tie a flag to the start of its own line, so a mention inside
  // another description does not count. The space at the end keeps a longer name from matching:
  // "--seed N " is not found in a line for --seeds, nor "--screenshot PATH " in one for
  // --screenshot-after.
  for (const char* line : {"--headless ", "--autoplay ", "--seconds S ", "--frame-time S ", "--data-dir DIR ",
                           "--assets-dir DIR ", "--seed N ", "--screen WxH ", "--window WxH ",
                           "--screenshot PATH ", "--screenshot-after S ", "--safe-area TOP,BOTTOM ",
                           "--aspect W:H ", "--capture DIR ", "--capture-every S ", "--no-debug ", "--watch ",
                           "--locale NAME ", "--version ", "-h,--help "})
    EXPECT_NE(usage.find(std::string("\n  ") + line), std::string::npos) << line << " in\n" << usage;
  // The newline at the end makes the range and default the last thing on their line. The seed's
  // range is followed by no default, and --screen and --window share a range but are told apart by
  // their default sizes.
  for (const char* range : {"in (0, 86400] (default 10)\n", "in [0.0001, 1] (default 1/60)\n",
                            "in [0, 4294967295]\n", "each in [1, 16384] (default 1080x1920)\n",
                            "each in [1, 16384] (default 540x960)\n", "in [0, 3600] (default 1)\n"})
    EXPECT_NE(usage.find(range), std::string::npos) << range << " in\n" << usage;
}

TEST(Options, VersionLineNamesTheProgramAndItsVersion) {
  // The two literals are joined at compile time, so BELTWAY_VERSION has to be a string literal,
  // and the line must end right after it, with no newline.
  EXPECT_EQ(VersionLine(), "beltway " BELTWAY_VERSION);
}

}  // namespace
}  // namespace beltway
