// The soak: many levels in a row played headless by the autopilot on the real scene, moving on
// through the win panel's Next as a player would, with the process's memory and the engine's live
// counts sampled at each level's load.
//
// Checked:
//   - every level is won and nothing logs an error line;
//   - the live heap (bytes handed out by the sanitizer's allocator and not yet freed; the
//     quarantine of freed blocks is not counted) does not grow by more than kGrowthLimitBytes
//     after the first kWarmUpLevels levels: for each level file, its loads after the warm-up are
//     compared with its first load after it, so the size of a level's own content never counts as
//     growth;
//   - at every level's load, the live engine objects outside the loaded scene (assets, templates,
//     what the engine keeps) are as many as at the first load: whatever a level made went with its
//     scene (the scene's own objects vary with the passenger templates drawn at random);
//   - the running routines and the running tweens (on live targets: the tweens of the scene just
//     unloaded end in the next tween pass) at a level's load are the same on every load of the same
//     level file;
//   - once the run's engine is gone, the live objects are back to their count before the run.
// RSS is sampled too (/proc/self/statm) and reported, not checked: under the address sanitizer
// it also holds the shadow memory, the quarantine and the allocator's caches, none of which is the
// program's.
//
// Environment: BELTWAY_SOAK_LEVELS (default 200), BELTWAY_SOAK_SEED (default 1),
// BELTWAY_SOAK_CSV (a file to write one row per level to). The figures go to stdout.

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/scene/Engine.h"
#include "engine/scene/Object.h"
#include "engine/scene/SceneObject.h"
#include "engine/tween/TweenEngine.h"
#include "game/GameTypes.h"
#include "play/HeadlessPlay.h"
#include "game/flow/LevelCheck.h"
#include "game/flow/LevelManager.h"
#include "game/flow/LevelObject.h"
#include "engine/core/Log.h"

// The sanitizer allocator's statistics (libasan exports them; g++ ships no header for them). Weak,
// so a build without the address sanitizer links and finds them missing.
extern "C" __attribute__((weak)) size_t __sanitizer_get_current_allocated_bytes();

namespace {

constexpr int kWarmUpLevels = 10;
constexpr long long kGrowthLimitBytes = 1024 * 1024;

int EnvInt(const char* name, int fallback) {
  const char* text = std::getenv(name);
  if (!text || !*text) return fallback;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  return (*end == '\0' && value > 0 && value <= 100000) ? static_cast<int>(value) : fallback;
}

// Bytes allocated and not freed; -1 when the allocator keeps no statistics (a build without the
// address sanitizer), and the growth check is then skipped.
long long LiveHeapBytes() {
  if (!__sanitizer_get_current_allocated_bytes) return -1;
  return static_cast<long long>(__sanitizer_get_current_allocated_bytes());
}

long long ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  long long size = 0, resident = 0;
  if (!(statm >> size >> resident)) return -1;
  return resident * sysconf(_SC_PAGESIZE);
}

long long PeakResidentBytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<long long>(usage.ru_maxrss) * 1024;
}

double Mb(long long bytes) { return static_cast<double>(bytes) / (1024.0 * 1024.0); }

struct Sample {
  int index = 0;  // 1 = the run's first level
  long long level = 0;  // as the player sees it
  std::string file;
  long long heap = 0, rss = 0;
  size_t objects = 0, inScene = 0, routines = 0, tweens = 0;
  size_t outside() const { return objects - inScene; }
};

// Not the engine fixture: its log captures keep every line of the run, which would be growth of
// the test's own. Here the lines are looked at and dropped at each load; the error lines are kept.
TEST(Soak, LevelsInARowKeepMemoryAndLiveCountsFlat) {
  RegisterGameTypes();
  const int levelCount = EnvInt("BELTWAY_SOAK_LEVELS", 200);
  const int seed = EnvInt("BELTWAY_SOAK_SEED", 1);
  engine::LogCapture log;
  std::vector<std::string> errors;
  auto takeErrors = [&] {
    for (std::string& text : log.Texts(engine::LogLevel::Error))
      if (errors.size() < 20) errors.push_back(std::move(text));
    log.Clear();
  };
  std::vector<Sample> samples;
  samples.reserve(static_cast<size_t>(levelCount));  // the test's own memory holds still too
  PlayOptions options;
  options.assetsFolder = BELTWAY_ASSETS_DIR;
  options.seed = static_cast<uint32_t>(seed);
  options.levelCount = levelCount;
  options.onLevelLoaded = [&](long long level) {
    takeErrors();
    Sample s;
    s.index = static_cast<int>(samples.size()) + 1;
    s.level = level;
    const LevelManager* levels = engine::FindObjectOfType<LevelManager>();
    s.file = levels && !levels->playOrder().empty() && levels->playOrder().front()
                 ? LevelFileName(*levels->playOrder().front())
                 : "(none)";
    s.heap = LiveHeapBytes();
    s.rss = ResidentBytes();
    s.objects = engine::liveness::AliveCount();
    engine::Engine::Current().scene().Visit([&](const engine::SceneObject& o) {
      s.inScene += 1 + o.components().size();
      return true;
    });
    s.routines = engine::Engine::Current().routines().TotalRunning();
    const engine::TweenEngine* tweens = engine::TweenEngine::Find();
    s.tweens = tweens ? tweens->liveTargetCount() : 0;
    samples.push_back(s);
  };

  // Process-wide registries (the built-in animation clips, say) fill on the first play: a short
  // run first, so that what outlives the soak's engine is counted against the process as it stands.
  PlayOptions warmUp = options;
  warmUp.levelCount = 1;
  warmUp.onLevelLoaded = nullptr;
  ASSERT_EQ(PlayHeadless(warmUp).error, "");
  const size_t objectsBefore = engine::liveness::AliveCount();
  const auto started = std::chrono::steady_clock::now();
  const PlayResult result = PlayHeadless(options);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  const size_t objectsAfter = engine::liveness::AliveCount();
  takeErrors();
  for (const std::string& text : errors) ADD_FAILURE() << "error line: " << text;

  ASSERT_EQ(result.error, "");
  ASSERT_EQ(static_cast<int>(result.levels.size()), levelCount);
  for (const LevelResult& level : result.levels) EXPECT_TRUE(level.won) << FormatLevelLine(level);
  ASSERT_EQ(samples.size(), result.levels.size());
  EXPECT_EQ(objectsAfter, objectsBefore) << "engine objects outlived the run's engine";

  if (const char* csv = std::getenv("BELTWAY_SOAK_CSV"); csv && *csv) {
    std::ofstream out(csv, std::ios::trunc);
    out << "index,level,file,live_heap_bytes,rss_bytes,objects,objects_in_scene,routines,tweens,game_seconds,frames\n";
    for (size_t i = 0; i < samples.size(); ++i) {
      const Sample& s = samples[i];
      out << s.index << ',' << s.level << ',' << s.file << ',' << s.heap << ',' << s.rss << ',' << s.objects << ',' << s.inScene << ','
          << s.routines << ',' << s.tweens << ',' << result.levels[i].gameTime << ',' << result.levels[i].frames
          << '\n';
    }
  }

  // Live counts: every load of a level file as its first.
  std::map<std::string, const Sample*> firstLoad;
  int countChecks = 0;
  for (const Sample& s : samples) {
    EXPECT_EQ(s.outside(), samples.front().outside())
        << "live objects outside the scene at load " << s.index << " (" << s.file << ") vs the first load";
    auto [it, first] = firstLoad.try_emplace(s.file, &s);
    if (first) continue;
    const Sample& base = *it->second;
    ++countChecks;
    EXPECT_EQ(s.routines, base.routines) << "running routines at load " << s.index << " (" << s.file
                                         << ") vs load " << base.index;
    EXPECT_EQ(s.tweens, base.tweens) << "running tweens at load " << s.index << " (" << s.file << ") vs load "
                                     << base.index;
  }

  // Memory after the warm-up, per level file against its first load after the warm-up.
  std::map<std::string, const Sample*> reference;
  long long growth = 0, heapPeak = 0, rssPeak = 0, rssAfterWarmUp = -1, rssLast = -1;
  const Sample* worst = nullptr;
  for (const Sample& s : samples) {
    heapPeak = std::max(heapPeak, s.heap);
    rssPeak = std::max(rssPeak, s.rss);
    if (s.index <= kWarmUpLevels) continue;
    if (rssAfterWarmUp < 0) rssAfterWarmUp = s.rss;
    rssLast = s.rss;
    auto [it, first] = reference.try_emplace(s.file, &s);
    if (first) continue;
    if (s.heap - it->second->heap > growth) growth = s.heap - it->second->heap, worst = &s;
  }
  const bool heapKnown = !samples.empty() && samples.front().heap >= 0;

  int wonCount = 0;
  uint64_t frames = 0;
  double gameSeconds = 0.0;
  for (const LevelResult& level : result.levels) wonCount += level.won, frames += level.frames, gameSeconds += level.gameTime;
  std::printf("soak: %d levels played, %d won, seed %d, %llu frames, %.0f s of game time in %.0f s (%.1f game s per s)\n",
              levelCount, wonCount, seed, static_cast<unsigned long long>(frames), gameSeconds, seconds,
              gameSeconds / std::max(seconds, 1e-9));
  if (heapKnown) {
    std::printf("soak: live heap at load: first %.2f MB, peak %.2f MB; growth after level %d: %lld bytes (limit %lld)%s\n",
                Mb(samples.front().heap), Mb(heapPeak), kWarmUpLevels, growth, kGrowthLimitBytes,
                worst ? (", most at load " + std::to_string(worst->index) + " (" + worst->file + ")").c_str() : "");
  } else {
    std::printf("soak: live heap not known in this build (no sanitizer allocator): growth not checked\n");
  }
  std::printf("soak: RSS at load: first %.1f MB, after level %d %.1f MB, last %.1f MB, peak %.1f MB; process peak %.1f MB\n",
              Mb(samples.front().rss), kWarmUpLevels, Mb(rssAfterWarmUp), Mb(rssLast), Mb(rssPeak),
              Mb(PeakResidentBytes()));
  size_t outsideMin = samples.front().outside(), outsideMax = outsideMin;
  for (const Sample& s : samples) outsideMin = std::min(outsideMin, s.outside()), outsideMax = std::max(outsideMax, s.outside());
  std::printf("soak: live objects outside the scene at load: %zu at the first, %zu..%zu over all %zu loads\n",
              samples.front().outside(), outsideMin, outsideMax, samples.size());
  std::printf("soak: routines and tweens at load over %zu level files, %d reloads compared with the file's first load:\n",
              firstLoad.size(), countChecks);
  for (const auto& [file, s] : firstLoad)
    std::printf("soak:   %s objects %zu (in the scene %zu) routines %zu tweens %zu\n", file.c_str(), s->objects,
                s->inScene, s->routines, s->tweens);
  std::printf("soak: live objects before the run %zu, after it %zu\n", objectsBefore, objectsAfter);
  std::fflush(stdout);

  if (heapKnown) {
    EXPECT_LE(growth, kGrowthLimitBytes) << "live heap growth after level " << kWarmUpLevels;
  }
}

}  // namespace
