/*
 * Turns the command line's options into headless runs and their results into text, files and an
 * exit code. PlayOptionsOf translates the options, PlayHeadless does the playing, and Print writes
 * the level lines and the final hash for both autoplay and replay. The report instead calls
 * PlayHeadless once per level and seed, folds the results into one row per level and writes the
 * rows as Markdown and CSV. No state is kept between runs here; each starts from its own
 * PlayOptions.
 */
#include "app/Autoplay.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/AssetsFolder.h"
#include "game/bot/HeadlessPlay.h"
#include "game/bot/Recording.h"
#include "game/bot/StateHash.h"

namespace beltway {

namespace {

// Seeds run from 1 up to this number, which is also the number of runs shown for each level.
constexpr int kReportSeeds = 10;
constexpr uint32_t kDefaultSeed = 1;

// The assets folder as app/AssetsFolder.h finds it; when there is none, the place a refusal names.
std::filesystem::path AssetsOf(const Options& options) {
  const AssetsLookup lookup = FindAssetsFolder(options.assetsFolder);
  if (!lookup.folder.empty()) return lookup.folder;
  return lookup.searched.empty() ? options.assetsFolder : lookup.searched.front();
}

// Shared by all three commands. The replay and the report adjust its input or its result, so a new
// option handed on here reaches them too.
PlayOptions PlayOptionsOf(const Options& options) {
  PlayOptions play;
  play.assetsFolder = AssetsOf(options);
  play.dataFolder = options.dataFolder;
  play.seed = options.seedGiven ? options.seed : kDefaultSeed;
  play.firstLevel = options.level;
  play.levelCount = options.levels;
  play.frameTime = options.frameTime;
  play.timeoutSeconds = options.timeout;
  play.screenWidth = options.screenWidth;
  play.screenHeight = options.screenHeight;
  play.recordTo = options.recordFile;
  return play;
}

// Prints the level lines and the hash line; answers the exit code.
int Print(const PlayResult& result) {
  // Levels finished before an error are still printed, and stdout is flushed before the message so
  // that the two streams keep their order.
  for (const LevelResult& level : result.levels) std::printf("%s\n", FormatLevelLine(level).c_str());
  if (!result.error.empty()) {
    std::fflush(stdout);
    std::fprintf(stderr, "beltway: %s\n", result.error.c_str());
    return 1;
  }
  std::printf("hash %s\n", HexHash(result.finalHash).c_str());
  return result.allWon() ? 0 : 1;
}

// Takes a copy because it sorts. {3, 1, 2} gives 2 and {4, 1, 3, 2} gives (2 + 3) / 2 = 2.5; an
// empty list gives 0, which the report replaces with "-" or an empty field.
double Median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) * 0.5;
}

}  // namespace

int RunAutoplay(const Options& options) { return Print(PlayHeadless(PlayOptionsOf(options))); }

int RunReplay(const Options& options) {
  Recording recording;
  std::string error;
  if (!ReadRecording(options.replayFile, recording, error)) {
    std::fprintf(stderr, "beltway: %s\n", error.c_str());
    return 1;
  }
  PlayOptions play = PlayOptionsOf(options);
  // A replay must not write a recording of its own, least of all over the file being replayed.
  play.recordTo.clear();
  // Points at the local recording, which therefore has to stay alive until PlayHeadless returns.
  play.replay = &recording;
  const PlayResult result = PlayHeadless(play);
  if (!result.error.empty()) {
    std::fprintf(stderr, "beltway: cannot replay %s: %s\n", options.replayFile.string().c_str(), result.error.c_str());
    return 1;
  }
  const int code = Print(result);
  // Only a recording that was ended carries a hash to compare. A mismatch gives exit code 1 even
  // when every level was won.
  if (recording.ended && recording.endHash != result.finalHash) {
    std::fprintf(stderr, "beltway: the replay of %s ended on hash %s, the recorded run on %s\n",
                 options.replayFile.string().c_str(), HexHash(result.finalHash).c_str(),
                 HexHash(recording.endHash).c_str());
    return 1;
  }
  return code;
}

int RunReport(const Options& options) {
  std::string error;
  const std::filesystem::path assets = AssetsOf(options);
  const std::vector<std::string> levels = AuthoredLevels(assets, error);
  if (levels.empty()) {
    std::fprintf(stderr, "beltway: %s\n", error.c_str());
    return 1;
  }
  // One level's figures over all its seeds. closest and tightest start at -1 for "none seen",
  // because 0 is a real value for both.
  struct Row {
    std::string name;
    int wins = 0;
    std::vector<double> winTimes;
    int lost = 0;  // bags, over every run
    int closest = -1;
    int largestStack = 0;
    double tightest = -1.0;
  };
  std::vector<Row> rows;
  for (size_t i = 0; i < levels.size(); ++i) {
    Row row;
    row.name = levels[i];
    for (int seed = 1; seed <= kReportSeeds; ++seed) {
      Options one = options;
      one.dataFolder.clear();  // every run from fresh stored settings
      one.recordFile.clear();
      // Levels are numbered from 1 in the options, while the list starts at 0.
      one.level = static_cast<int>(i) + 1;
      one.levels = 1;
      one.seed = static_cast<unsigned>(seed);
      one.seedGiven = true;
      const PlayResult r = PlayHeadless(PlayOptionsOf(one));
      if (!r.error.empty() || r.levels.empty()) {
        std::fprintf(stderr, "beltway: level %zu, seed %d: %s\n", i + 1, seed, r.error.c_str());
        // One run that cannot be played ends the whole report before any file is written.
        return 1;
      }
      const LevelResult& l = r.levels.front();
      // Progress goes to stderr, leaving stdout to the closing "wrote" line.
      std::fprintf(stderr, "%s, seed %d: %s\n", row.name.c_str(), seed, FormatLevelLine(l).c_str());
      if (l.won) {
        ++row.wins;
        row.winTimes.push_back(l.gameTime);
      }
      row.lost += l.lost;
      // A negative value from a run means it had none and is skipped: runs of -1, 3 and 1 give 1,
      // where a plain minimum would give -1.
      if (l.closestCall >= 0) row.closest = row.closest < 0 ? l.closestCall : std::min(row.closest, l.closestCall);
      row.largestStack = std::max(row.largestStack, l.largestStack);
      if (l.tightestCatch >= 0.0) row.tightest = row.tightest < 0.0 ? l.tightestCatch : std::min(row.tightest, l.tightestCatch);
    }
    rows.push_back(row);
  }

  std::ostringstream md, csv;
  md << "# Level report\n\n"
     << "Every authored level played headless by the autopilot, seeds 1 to " << kReportSeeds << ", frame time "
     << options.frameTime << " s. Written by `beltway --report`; the chart by `scripts/level-chart`.\n\n"
     << "- *median time*: game seconds from the level's load to its win panel, over the runs won;\n"
     << "- *bags lost*: bags that left the hall, over all " << kReportSeeds << " runs;\n"
     << "- *closest call*: the fewest bags left free in the hall just after a bag was lost (0 loses the\n"
     << "  level); \"none\" when no bag was lost;\n"
     << "- *largest stack*: the most bags carried at once;\n"
     << "- *tightest catch*: the fewest seconds of belt a bag had left when the carrier caught it.\n\n"
     << "| level | wins | median time (s) | bags lost | closest call | largest stack | tightest catch (s) |\n"
     << "|---|---|---|---|---|---|---|\n";
  // The CSV leaves a missing figure empty where the Markdown shows "-" or "none", so its numeric
  // columns hold numbers only.
  csv << "level,name,wins,runs,median_time_s,bags_lost,closest_call,largest_stack,tightest_catch_s\n";
  for (size_t i = 0; i < rows.size(); ++i) {
    const Row& r = rows[i];
    char time[32];
    std::snprintf(time, sizeof time, "%.1f", Median(r.winTimes));
    const std::string closest = r.closest < 0 ? "none" : std::to_string(r.closest);
    char tight[32] = "-";
    if (r.tightest >= 0.0) std::snprintf(tight, sizeof tight, "%.1f", r.tightest);
    md << "| " << i + 1 << " (" << r.name << ") | " << r.wins << "/" << kReportSeeds << " | "
       << (r.winTimes.empty() ? "-" : time) << " | " << r.lost << " | " << closest << " | " << r.largestStack << " | "
       << tight << " |\n";
    csv << i + 1 << "," << r.name << "," << r.wins << "," << kReportSeeds << "," << (r.winTimes.empty() ? "" : time)
        << "," << r.lost << "," << (r.closest < 0 ? "" : std::to_string(r.closest)) << "," << r.largestStack << ","
        << (r.tightest < 0.0 ? "" : tight) << "\n";
  }
  std::filesystem::path mdFile = options.reportFile, csvFile = options.reportFile;
  // The CSV takes the report's name with another extension: out/levels.md gives out/levels.csv.
  csvFile.replace_extension(".csv");
  std::error_code ec;
  // The error code is not looked at, since a folder that could not be made shows up when the file
  // in it cannot be written.
  if (mdFile.has_parent_path()) std::filesystem::create_directories(mdFile.parent_path(), ec);
  for (const auto& [file, text] : {std::pair{mdFile, md.str()}, std::pair{csvFile, csv.str()}}) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    // Closed before the test, so that a failure while flushing the last bytes is noticed too.
    out.close();
    if (!out) {
      std::fprintf(stderr, "beltway: cannot write %s\n", file.string().c_str());
      return 1;
    }
  }
  std::printf("wrote %s and %s\n", mdFile.string().c_str(), csvFile.string().c_str());
  return 0;
}

}  // namespace beltway
