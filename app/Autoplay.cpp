/*
 * Turns the parsed command line into headless games and reports how they went. A single run or a
 * replay goes through PlayOptionsOf to PlayHeadless, and Print writes the level lines and the
 * final hash and picks the exit code. The report spreads its games over worker processes: one
 * running index stands for level, preset and seed, and the answers are decoded into a table at
 * that same index, so the order in which games finish does not matter. Both report texts are built
 * from that table once RunTasks has succeeded and no answer was unreadable.
 */
#include "app/Autoplay.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/AssetsFolder.h"
#include "play/Workers.h"
#include "engine/core/Log.h"
#include "play/HeadlessPlay.h"
#include "play/Recording.h"
#include "play/SkillModel.h"
#include "play/StateHash.h"
#include "play/WinRate.h"

namespace beltway {

namespace {

constexpr uint32_t kDefaultSeed = 1;

// The skill preset and the replay are left to the callers, which set them on the result. A
// recording path given on the command line is carried over, so a caller that must not record has
// to clear it.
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
  // Level lines come before the error check, so levels reported ahead of a failure are still
  // shown.
  for (const LevelResult& level : result.levels) std::printf("%s\n", FormatLevelLine(level).c_str());
  if (!result.error.empty()) {
    // Flushed first so that the lines above stay ahead of the message when both streams go to one
    // place.
    std::fflush(stdout);
    std::fprintf(stderr, "beltway: %s\n", result.error.c_str());
    return 1;
  }
  std::printf("hash %s\n", HexHash(result.finalHash).c_str());
  return result.allWon() ? 0 : 1;
}

}  // namespace

std::filesystem::path AssetsOf(const Options& options) {
  const AssetsLookup lookup = FindAssetsFolder(options.assetsFolder);
  if (!lookup.folder.empty()) return lookup.folder;
  // The folder returned here may not exist; it gives a later message a concrete path to name.
  return lookup.searched.empty() ? options.assetsFolder : lookup.searched.front();
}

int SkillPresetsOf(const Options& options, const std::filesystem::path& assets, std::vector<SkillPreset>& out) {
  out.clear();
  const std::filesystem::path file = assets / kSkillFile;
  std::vector<SkillPreset> all;
  std::string error;
  if (!ReadSkillPresets(file, all, error)) {
    std::fprintf(stderr, "beltway: %s\n", error.c_str());
    return 1;
  }
  if (options.skill.empty()) {
    out = all;
    return 0;
  }
  if (const SkillPreset* preset = FindSkillPreset(all, options.skill)) {
    out.push_back(*preset);
    return 0;
  }
  std::string names;
  for (const SkillPreset& p : all) names += (names.empty() ? "" : ", ") + p.name;
  std::fprintf(stderr, "beltway: --skill: %s holds no preset \"%s\" (it holds %s) (see beltway --help)\n",
               file.string().c_str(), options.skill.c_str(), names.c_str());
  return 2;
}

int RunAutoplay(const Options& options) {
  PlayOptions play = PlayOptionsOf(options);
  if (!options.skill.empty()) {
    std::vector<SkillPreset> presets;
    if (const int code = SkillPresetsOf(options, play.assetsFolder, presets); code != 0) return code;
    // A named preset leaves exactly one entry on code 0, so front() is valid. With no name the
    // default skill of PlayOptions stays.
    play.skill = presets.front();
  }
  return Print(PlayHeadless(play));
}

int RunReplay(const Options& options) {
  Recording recording;
  std::string error;
  if (!ReadRecording(options.replayFile, recording, error)) {
    std::fprintf(stderr, "beltway: %s\n", error.c_str());
    return 1;
  }
  PlayOptions play = PlayOptionsOf(options);
  // A replay passes on no recording path, even when a record file was given too.
  play.recordTo.clear();
  // The run gets the recording through this pointer, so it has to live until PlayHeadless returns.
  play.replay = &recording;
  const PlayResult result = PlayHeadless(play);
  // Handled here and not in Print, so that the message names the replayed file; the level lines
  // are not printed in this case.
  if (!result.error.empty()) {
    std::fprintf(stderr, "beltway: cannot replay %s: %s\n", options.replayFile.string().c_str(), result.error.c_str());
    return 1;
  }
  const int code = Print(result);
  // For a recording that was not ended no hash is compared. A mismatch gives 1 even when Print
  // answered 0 because all levels were won.
  if (recording.ended && recording.endHash != result.finalHash) {
    std::fprintf(stderr, "beltway: the replay of %s ended on hash %s, the recorded run on %s\n",
                 options.replayFile.string().c_str(), HexHash(result.finalHash).c_str(),
                 HexHash(recording.endHash).c_str());
    return 1;
  }
  return code;
}

namespace {

// Progress on stderr: a bar on a terminal, else one line per level once all its games are in.
class Progress {
 public:
  explicit Progress(int games) : games_(games), bar_(::isatty(STDERR_FILENO) != 0) {}
  void Game(int done) {
    if (!bar_) return;
    const auto now = std::chrono::steady_clock::now();
    // Redraws are at least 100 ms apart, except for the last game, which must be drawn to show the
    // full bar and end its line.
    if (done < games_ && now - shown_ < std::chrono::milliseconds(100)) return;
    shown_ = now;
    constexpr int kWidth = 40;
    // 50 of 200 games fill 50 * 40 / 200 = 10 of the 40 cells. With no games the bar counts as
    // full, which avoids a division by zero.
    const int filled = games_ ? done * kWidth / games_ : kWidth;
    std::fprintf(stderr, "\r[%s%s] %d/%d games", std::string(static_cast<size_t>(filled), '#').c_str(),
                 std::string(static_cast<size_t>(kWidth - filled), '.').c_str(), done, games_);
    if (done == games_) std::fputc('\n', stderr);
    std::fflush(stderr);
  }
  void Level(const std::string& line) {
    // Left out on a terminal, where a line would land in the middle of the bar.
    if (!bar_) std::fprintf(stderr, "%s\n", line.c_str());
  }

 private:
  int games_;
  bool bar_;
  std::chrono::steady_clock::time_point shown_{};
};

}  // namespace

int RunReport(const Options& options) {
  std::string error;
  const std::filesystem::path assets = AssetsOf(options);
  std::vector<SkillPreset> presets;
  if (const int code = SkillPresetsOf(options, assets, presets); code != 0) return code;
  const std::vector<std::string> listed = AuthoredLevels(assets, error);
  if (listed.empty()) {
    std::fprintf(stderr, "beltway: %s\n", error.c_str());
    return 1;
  }
  const int first = options.levelGiven ? options.level : 1;
  // With level 3 and 2 levels given, last is 3 + 2 - 1 = 4. Without a count the report runs to the
  // end of the list.
  const int last = options.levelsGiven ? first + options.levels - 1 : static_cast<int>(listed.size());
  // Both ends are checked: with 5 listed levels, a first level of 7 and no count, last is 5 and
  // only the test of first catches it.
  if (first > static_cast<int>(listed.size()) || last > static_cast<int>(listed.size())) {
    std::fprintf(stderr, "beltway: the scene lists %zu levels: the report cannot play levels %d to %d\n", listed.size(),
                 first, last);
    return 2;
  }
  const int levelCount = last - first + 1, presetCount = static_cast<int>(presets.size()), seeds = options.seeds;
  const int perLevel = presetCount * seeds, games = levelCount * perLevel;
  const int jobs = options.jobs > 0 ? options.jobs : CoreCount();

  // Game i: level first + i / perLevel, preset (i / seeds) % presets, seed 1 + i % seeds.
  auto play = [&](int i) {
    Options one = options;
    one.dataFolder.clear();  // every game from fresh stored settings
    // Otherwise all games would be given the same recording file.
    one.recordFile.clear();
    // With first 1, 10 seeds and 2 presets, game 37 is level 1 + 37 / 20 = 2, preset (37 / 10) % 2
    // = 1 and seed 1 + 37 % 10 = 8. `finished` and `rowOf` rely on the same layout, so the three
    // must change together.
    one.level = first + i / perLevel;
    one.levels = 1;
    one.seed = static_cast<unsigned>(1 + i % seeds);
    one.seedGiven = true;
    PlayOptions p = PlayOptionsOf(one);
    p.skill = presets[static_cast<size_t>((i / seeds) % presetCount)];
    return PlayQuietly(p);
  };
  std::vector<LevelResult> results(static_cast<size_t>(games));
  std::vector<int> doneOfLevel(static_cast<size_t>(levelCount), 0);
  int done = 0, nextLine = 0;
  std::string failure;
  Progress progress(games);
  auto finished = [&](int i, const std::string& answer) {
    if (i < 0 || i >= games) return;
    LevelResult& l = results[static_cast<size_t>(i)];
    std::string why;
    // DecodeResult stands first so that it runs for each answer; after the first failure later
    // ones are not noted. The game still counts as done, so the counters and the bar reach their
    // end.
    if (!DecodeResult(answer, l, why) && failure.empty())
      failure = "level " + std::to_string(first + i / perLevel) + ", " +
                presets[static_cast<size_t>((i / seeds) % presetCount)].name + ", seed " +
                std::to_string(1 + i % seeds) + ": " + why;
    ++doneOfLevel[static_cast<size_t>(i / perLevel)];
    progress.Game(++done);
    // Lines come in level order: if the second level is complete before the first, it waits, and
    // both are written when the first is.
    while (nextLine < levelCount && doneOfLevel[static_cast<size_t>(nextLine)] == perLevel) {
      std::string line = "level " + std::to_string(first + nextLine) + " (" +
                         listed[static_cast<size_t>(first - 1 + nextLine)] + "):";
      for (int p = 0; p < presetCount; ++p) {
        int wins = 0;
        for (int s = 0; s < seeds; ++s) wins += results[static_cast<size_t>(nextLine * perLevel + p * seeds + s)].won;
        line += (p ? ", " : " ") + presets[static_cast<size_t>(p)].name + " " + std::to_string(wins) + "/" +
                std::to_string(seeds);
      }
      progress.Level(line + " won");
      ++nextLine;
    }
  };
  const auto began = std::chrono::steady_clock::now();
  if (!RunTasks(games, jobs, play, finished, error)) {
    std::fprintf(stderr, "\nbeltway: %s\n", error.c_str());
    return 1;
  }
  // One unreadable answer refuses the whole report, before an output file is opened.
  if (!failure.empty()) {
    std::fprintf(stderr, "beltway: %s\n", failure.c_str());
    return 1;
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();

  // `level` and `preset` count from 0 here, unlike the level numbers shown. The row is added up
  // anew from the stored results at each call.
  auto rowOf = [&](int level, int preset) {
    WinRate row;
    for (int s = 0; s < seeds; ++s) row.Add(results[static_cast<size_t>(level * perLevel + preset * seeds + s)]);
    return row;
  };
  auto fixed = [](double v, int digits) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", digits, v);
    return std::string(text);
  };

  std::ostringstream md, csv;
  std::string names;
  for (int p = 0; p < presetCount; ++p) names += (p ? ", `" : "`") + presets[static_cast<size_t>(p)].name + "`";
  md << "# Level report\n\n"
     << "Every listed level from " << first << " to " << last << " played headless by the autopilot as each skill "
     << "preset of `assets/skills.json` (" << names << "), seeds 1 to " << seeds << ", frame time "
     << options.frameTime << " s. Written by `beltway --report --seeds " << seeds
     << "`; the chart by `scripts/level-chart`.\n\n"
     << "- *wins*: games won of the " << seeds << " played, and the win rate with its 95 % interval (Wilson);\n"
     << "- *median time*: game seconds from the level's load to its win panel, over the games won;\n"
     << "- *bags lost*: bags that left the hall, on average per game;\n"
     << "- *tightest catch*: the fewest seconds of belt a bag had left when the carrier caught it.\n\n"
     << "## Win rate per level\n\n| level |";
  for (const SkillPreset& p : presets) md << " " << p.name << " |";
  md << "\n|---|";
  for (int p = 0; p < presetCount; ++p) md << "---|";
  md << "\n";
  for (int i = 0; i < levelCount; ++i) {
    md << "| " << first + i << " |";
    for (int p = 0; p < presetCount; ++p) md << " " << fixed(100.0 * rowOf(i, p).wins / seeds, 0) << " % |";
    md << "\n";
  }
  md << "\n## Per level and preset\n\n"
     << "| level | preset | wins | win rate (95 % interval) | median time (s) | bags lost | tightest catch (s) |\n"
     << "|---|---|---|---|---|---|---|\n";
  csv << "level,name,preset,runs,wins,win_rate,win_rate_low,win_rate_high,median_time_s,bags_lost,closest_call,"
         "largest_stack,tightest_catch_s\n";
  for (int i = 0; i < levelCount; ++i) {
    const std::string& name = listed[static_cast<size_t>(first - 1 + i)];
    for (int p = 0; p < presetCount; ++p) {
      const WinRate r = rowOf(i, p);
      const auto [low, high] = r.interval();
      const double rate = r.rate();
      // Without a win there is no median: the text stays empty, which becomes "-" in the Markdown
      // and an empty field in the CSV. The tightest catch is treated the same way when it is
      // negative.
      const std::string time = r.winTimes.empty() ? "" : fixed(r.medianWinTime(), 1);
      const std::string tight = r.tightestCatch < 0.0 ? "" : fixed(r.tightestCatch, 1);
      md << "| " << first + i << " (" << name << ") | " << presets[static_cast<size_t>(p)].name << " | " << r.wins << "/"
         << seeds << " | " << fixed(100 * rate, 0) << " % (" << fixed(100 * low, 0) << "-" << fixed(100 * high, 0)
         << ") | " << (time.empty() ? "-" : time) << " | " << fixed(static_cast<double>(r.lost) / seeds, 2) << " | "
         << (tight.empty() ? "-" : tight) << " |\n";
      // The fields follow the order of the CSV head. Unlike in the Markdown, rates are fractions
      // (0.3500 for 35 %) and bags lost are the sum over the games, not the average.
      csv << first + i << "," << name << "," << presets[static_cast<size_t>(p)].name << "," << seeds << "," << r.wins
          << "," << fixed(rate, 4) << "," << fixed(low, 4) << "," << fixed(high, 4) << "," << time << "," << r.lost
          << "," << (r.closestCall < 0 ? "" : std::to_string(r.closestCall)) << "," << r.largestStack << "," << tight << "\n";
    }
  }
  std::filesystem::path mdFile = options.reportFile, csvFile = options.reportFile;
  csvFile.replace_extension(".csv");
  std::error_code ec;
  // A failure to create the folder is not reported here; opening the file then fails and is
  // reported below.
  if (mdFile.has_parent_path()) std::filesystem::create_directories(mdFile.parent_path(), ec);
  for (const auto& [file, text] : {std::pair{mdFile, md.str()}, std::pair{csvFile, csv.str()}}) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing before the test makes an error in writing out the last buffered bytes count too.
    out.close();
    if (!out) {
      std::fprintf(stderr, "beltway: cannot write %s\n", file.string().c_str());
      return 1;
    }
  }
  std::fprintf(stderr, "played %d games in %.1f s of wall time on %d worker processes\n", games, wall,
               std::min(jobs, games));
  std::printf("wrote %s and %s\n", mdFile.string().c_str(), csvFile.string().c_str());
  return 0;
}

}  // namespace beltway
