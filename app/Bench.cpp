/*
 * Measures what frames, level loads and a hall full of bags cost, and writes the figures as a
 * table, as JSON and as a row of a history file. Each run makes its own FrameProfile, hands it to
 * the engine through Prepare and lets PlayHeadless drive the frames. For the single levels and the
 * stress hall, onFrame copies the profile into a Series, which Reduce turns into Figures once the
 * run is over. RunBench does the runs one after another in this process and stops at the first
 * that fails, before the table is printed. An output file that cannot be written afterwards only
 * changes the exit code.
 */
#include "app/Bench.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "app/AllocationCount.h"
#include "app/AllocationTrace.h"
#include "app/AssetsFolder.h"
#include "app/BenchFigures.h"
#include "bench/StressHall.h"
#include "engine/render/DrawList.h"
#include "engine/scene/Engine.h"
#include "engine/scene/FrameProfile.h"
#include "engine/scene/SceneObject.h"
#include "play/HeadlessPlay.h"
#include "game/flow/LevelManager.h"

#ifndef BELTWAY_BUILD_TYPE
#define BELTWAY_BUILD_TYPE "unknown"
#endif

namespace beltway {

namespace {

using engine::FramePhase;
using engine::kFramePhaseCount;
using engine::kFramePhaseNames;

constexpr int kJsonVersion = 1;
// Each count is a column of the history file, in this order, so a change here changes the file's
// header.
constexpr int kHistoryStressBags[] = {100, 500, 1000, 2000, 5000};

// ---- the render data a headless frame builds --------------------------------------------------

// What the window's renderer (engine/gl/GlRenderer.cpp) prepares on the CPU before it draws, by
// the very builder it uses (engine/render/DrawList.h): the main camera and light, the visible
// renderers' instance records in batches, the particles' quads. Left out: the GPU shapes' lookup,
// the upload, the draw calls, the shadow map's light box and the screen UI's ImGui draw lists
// (those need the window's ImGui context).
class RenderDataPass : public engine::Subsystem {
 public:
  engine::SubsystemRank rank() const override { return engine::SubsystemRank::Window; }
  // The counts below come from this same list, so they are to be read after a frame's pass.
  void RenderPass() override { list_.Build(); }

  size_t drawn() const { return list_.drawn(); }
  size_t batches() const { return list_.batchCount(); }
  size_t particleQuads() const { return list_.particleQuads(); }

 private:
  engine::DrawList list_;
};

// ---- figures ------------------------------------------------------------------------------------

// One measured frame.
struct Frame {
  // Both arrays are indexed by FramePhase as an int and hold the Load and Harness phases too;
  // those are left out when figures are shown.
  std::array<int64_t, kFramePhaseCount> ns{};
  std::array<uint64_t, kFramePhaseCount> allocations{};
  int64_t engineNs = 0;  // the Step less the harness
  uint64_t total = 0;  // allocations in the frame, less the harness's
};

// The frames of one level or stress count, reserved up front so collecting allocates only between
// frames, where nothing is counted anyway.
struct Series {
  std::vector<Frame> frames;

  // Copies the profile's present values, so it has to be called once per frame, from onFrame. The
  // harness runs inside the Step but is no part of the game's cost, so its time and allocations
  // come off: 900 us with 200 us of harness is recorded as 700 us.
  void Record(const engine::FrameProfile& p) {
    Frame f;
    for (int i = 0; i < kFramePhaseCount; ++i) f.ns[i] = p.ns[i], f.allocations[i] = p.allocations[i];
    f.engineNs = p.frameNs - p.ns[static_cast<int>(FramePhase::Harness)];
    f.total = p.frameAllocations - p.allocations[static_cast<int>(FramePhase::Harness)];
    frames.push_back(f);
  }
};

struct Summary {
  double median = 0, p95 = 0, mean = 0, max = 0;
};

// An empty input gives all zeros. The maximum starts from 0, which suits the times passed in here;
// a list of negative values would report 0.
Summary Summarise(const std::vector<double>& values) {
  Summary s;
  if (values.empty()) return s;
  s.median = Percentile(values, 50);
  s.p95 = Percentile(values, 95);
  double sum = 0;
  for (double v : values) sum += v, s.max = std::max(s.max, v);
  s.mean = sum / static_cast<double>(values.size());
  return s;
}

struct Figures {
  Summary frameUs;
  Summary simulationUs;  // the frame less the render data: what a headless frame costs the game
  Summary ownUs;         // the frame less Bullet's step: the engine's and the game's own work
  std::array<Summary, kFramePhaseCount> phaseUs{};
  double allocationsPerFrame = 0;
  std::array<double, kFramePhaseCount> phaseAllocationsPerFrame{};
  uint64_t framesWithAllocations = 0, maxAllocations = 0;
  // Frames where anything but the render data allocated, and the last of them (1 = the first
  // frame measured; 0: none).
  uint64_t framesWithOtherAllocations = 0, lastFrameWithOtherAllocations = 0;
  size_t frames = 0;
};

Figures Reduce(const Series& series) {
  Figures f;
  f.frames = series.frames.size();
  std::vector<double> values(series.frames.size());
  for (size_t i = 0; i < series.frames.size(); ++i) values[i] = static_cast<double>(series.frames[i].engineNs) / 1e3;
  f.frameUs = Summarise(values);
  // The render data is taken off frame by frame, as a difference of medians is not the median of
  // the differences: frames of 10, 20 and 30 us with 1, 15 and 2 us of render data leave 9, 5 and
  // 28, median 9, while 20 - 2 would say 18.
  for (size_t i = 0; i < series.frames.size(); ++i)
    values[i] = static_cast<double>(series.frames[i].engineNs - series.frames[i].ns[static_cast<int>(FramePhase::RenderData)]) / 1e3;
  f.simulationUs = Summarise(values);
  for (size_t i = 0; i < series.frames.size(); ++i)
    values[i] = static_cast<double>(series.frames[i].engineNs - series.frames[i].ns[static_cast<int>(FramePhase::Bullet)]) / 1e3;
  f.ownUs = Summarise(values);
  for (int p = 0; p < kFramePhaseCount; ++p) {
    for (size_t i = 0; i < series.frames.size(); ++i) values[i] = static_cast<double>(series.frames[i].ns[p]) / 1e3;
    f.phaseUs[p] = Summarise(values);
  }
  uint64_t total = 0;
  std::array<uint64_t, kFramePhaseCount> byPhase{};
  for (const Frame& fr : series.frames) {
    total += fr.total;
    for (int p = 0; p < kFramePhaseCount; ++p) byPhase[p] += fr.allocations[p];
    f.framesWithAllocations += fr.total > 0;
    f.maxAllocations = std::max(f.maxAllocations, fr.total);
    // The frame's total holds the render data's share, so anything above that share came from
    // another phase: 96 with 96 of render data does not count, 97 with 96 does.
    if (fr.total > fr.allocations[static_cast<int>(FramePhase::RenderData)]) {
      ++f.framesWithOtherAllocations;
      // The frame's place comes from its address in the vector: the third frame lies 2 behind the
      // start and gives 3.
      f.lastFrameWithOtherAllocations = static_cast<uint64_t>(&fr - series.frames.data()) + 1;
    }
  }
  // With no frames the averages stay 0 instead of dividing by zero.
  if (f.frames) {
    const double n = static_cast<double>(f.frames);
    f.allocationsPerFrame = static_cast<double>(total) / n;
    for (int p = 0; p < kFramePhaseCount; ++p) f.phaseAllocationsPerFrame[p] = static_cast<double>(byPhase[p]) / n;
  }
  return f;
}

// The peak is the process's high-water mark and cannot fall, so a later row includes what earlier
// runs in the same process took. Linux gives it in kilobytes.
long PeakRssKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// LoadLevel fills the load times and PlayLevel the rest; the caller sets number and name first. A
// load time of -1 means not measured.
struct LevelRow {
  int level = 0;
  std::string name;
  bool won = false;
  double gameSeconds = 0;
  Figures figures;
  double coldMs = -1, reloadMs = -1;
  long peakRssKb = 0;
};

// Every authored level in a row in one engine, moving on through the win panel as a player does:
// the hand-overs between levels and each next level's first frames. Allocations are counted
// outside the scene loads (the Load phase) and the harness.
struct InARow {
  // Stays false when the run is skipped; the table then leaves the block out and the JSON says
  // null.
  bool run = false;
  int levels = 0, won = 0;
  uint64_t frames = 0, loads = 0;
  uint64_t allocations = 0, framesWithAllocations = 0, maxAllocations = 0;
};

// The caller sets `bags`; Stress fills the rest.
struct StressRow {
  int bags = 0;
  Figures figures;
  size_t drawn = 0, batches = 0, particleQuads = 0;
  long peakRssKb = 0;
};

// ---- the runs -----------------------------------------------------------------------------------

// BELTWAY_TRACE_ALLOCS set and not "0": each measured frame's allocations are traced by stack and
// printed to stderr after the level or stress count (app/AllocationTrace.h).
bool TracingAllocations() {
  const char* value = std::getenv("BELTWAY_TRACE_ALLOCS");
  return value && *value && std::string(value) != "0";
}

PlayOptions BasePlay(const Options& options, const std::filesystem::path& assets) {
  // The settings the runs share; each run adds its own levels, time limit and callbacks. Without a
  // given seed it is 1, so that plain runs start alike.
  PlayOptions play;
  play.assetsFolder = assets;
  play.seed = options.seedGiven ? options.seed : 1;
  play.frameTime = options.frameTime;
  play.screenWidth = options.screenWidth;
  play.screenHeight = options.screenHeight;
  return play;
}

// Installs the profile and the render pass on the run's engine.
std::function<void(engine::Engine&)> Prepare(engine::FrameProfile& profile, RenderDataPass** pass = nullptr) {
  // The returned function keeps a reference to `profile` and the pointer `pass`, so what they
  // refer to must outlive the run. The added pass is one of the engine's subsystems; `*pass` is
  // meant for callbacks while the run lasts.
  return [&profile, pass](engine::Engine& engine) {
    engine.SetFrameProfile(&profile);
    RenderDataPass& added = engine.AddSubsystem<RenderDataPass>();
    if (pass) *pass = &added;
  };
}

// The level played by the autopilot to its end (or for `frames` frames when not 0).
bool PlayLevel(const Options& options, const std::filesystem::path& assets, LevelRow& row, std::string& error) {
  engine::FrameProfile profile;
  profile.allocationCounter = BenchAllocationCounter();
  Series series;
  // Reserved before the run so that Record does not grow the vector in the middle of it: 600 bench
  // frames reserve 608. Without a frame count the timeout sets the size.
  series.frames.reserve(options.benchFrames > 0 ? static_cast<size_t>(options.benchFrames) + 8
                                                : static_cast<size_t>(options.timeout / options.frameTime) + 8);
  PlayOptions play = BasePlay(options, assets);
  play.firstLevel = row.level;
  play.levelCount = 1;
  // 600 frames of 0.02 s give 11.999999 s. The limit lies just below the end of the last wanted
  // frame and not on it, where rounding could tip the run into one frame more.
  play.timeoutSeconds = options.benchFrames > 0 ? options.benchFrames * static_cast<double>(options.frameTime) - 1e-6
                                                : options.timeout;
  play.prepare = Prepare(profile);
  AllocationTrace trace;
  const bool tracing = TracingAllocations();
  // The series and the trace move on together, so a frame number in the trace is the same frame in
  // the series, both counted from 1.
  play.onFrame = [&] {
    series.Record(profile);
    if (tracing) trace.NextFrame();
  };
  if (tracing) trace.Arm(profile);
  const PlayResult result = PlayHeadless(play);
  // Disarmed and printed before the result is looked at, so a failed run still shows its stacks.
  // Print must not be called while armed.
  if (tracing) {
    trace.Disarm();
    trace.Print(stderr, "level " + std::to_string(row.level) + " (" + row.name + ")");
  }
  if (!result.error.empty() || result.levels.empty()) {
    error = "level " + std::to_string(row.level) + ": " + (result.error.empty() ? "not played" : result.error);
    return false;
  }
  row.won = result.levels.front().won;
  row.gameSeconds = result.levels.front().gameTime;
  row.figures = Reduce(series);
  row.peakRssKb = PeakRssKb();
  return true;
}

// Unlike PlayLevel it keeps running sums and no Series, so its memory does not grow with the
// number of frames; `out` must come in with zeros.
bool PlayInARow(const Options& options, const std::filesystem::path& assets, int levels, InARow& out,
                std::string& error) {
  engine::FrameProfile profile;
  profile.allocationCounter = BenchAllocationCounter();
  PlayOptions play = BasePlay(options, assets);
  play.firstLevel = 1;
  play.levelCount = levels;
  play.timeoutSeconds = options.timeout;
  play.prepare = Prepare(profile);
  AllocationTrace trace;
  const bool tracing = TracingAllocations();
  play.onFrame = [&] {
    // A frame with 500 allocations, 420 of them in Load and 30 in the harness, adds 50. Frames
    // with a load in them are counted with what is left, not skipped.
    const uint64_t n = profile.frameAllocations - profile.allocations[static_cast<int>(FramePhase::Load)] -
                       profile.allocations[static_cast<int>(FramePhase::Harness)];
    out.frames++;
    out.allocations += n;
    out.framesWithAllocations += n > 0;
    out.maxAllocations = std::max(out.maxAllocations, n);
    if (tracing) trace.NextFrame();
  };
  // Load is skipped here as well, so that the trace leaves out what the sums leave out.
  if (tracing) trace.Arm(profile, FramePhase::Load);
  const PlayResult result = PlayHeadless(play);
  if (tracing) {
    trace.Disarm();
    trace.Print(stderr, "levels 1.." + std::to_string(levels) + " in a row (outside the loads)");
  }
  if (!result.error.empty()) {
    error = "levels in a row: " + result.error;
    return false;
  }
  out.run = true;
  out.levels = levels;
  out.won = static_cast<int>(
      std::count_if(result.levels.begin(), result.levels.end(), [](const LevelResult& l) { return l.won; }));
  out.loads = profile.loads;
  return true;
}

// The level's first load in a fresh engine, then the reload the game does on NextLevel or
// ReplayLevel (LoadScene(0) from a frame's end, the level template instantiated again).
bool LoadLevel(const Options& options, const std::filesystem::path& assets, LevelRow& row, std::string& error) {
  // No allocation counter is set: this run is for load times alone, and the autopilot is off as
  // nothing has to be played.
  engine::FrameProfile profile;
  PlayOptions play = BasePlay(options, assets);
  play.autoplay = false;
  play.firstLevel = row.level;
  play.levelCount = 1;
  // Three frames of game time leave room for the first load and for the reload that its callback
  // asks for.
  play.timeoutSeconds = 3.0 * options.frameTime;
  play.prepare = Prepare(profile);
  int loaded = 0;
  play.onLevelLoaded = [&](long long) {
    // The cold time is read before the reload is requested, since the next load puts its own time
    // in the same field. Loads after the second are ignored.
    if (++loaded == 1) {
      row.coldMs = static_cast<double>(profile.loadNs) / 1e6;
      // Without a LevelManager no reload is requested; `loaded` then stays at 1 and the check
      // after the run reports it.
      if (LevelManager* levels = engine::FindObjectOfType<LevelManager>()) levels->ReplayLevel();
    } else if (loaded == 2) {
      row.reloadMs = static_cast<double>(profile.loadNs) / 1e6;
    }
  };
  const PlayResult result = PlayHeadless(play);
  if (!result.error.empty() || loaded < 2) {
    error = "level " + std::to_string(row.level) + " could not be loaded twice" +
            (result.error.empty() ? std::string() : ": " + result.error);
    return false;
  }
  return true;
}

bool Stress(const Options& options, const std::filesystem::path& assets, StressRow& row, std::string& error) {
  engine::FrameProfile profile;
  profile.allocationCounter = BenchAllocationCounter();
  Series series;
  series.frames.reserve(static_cast<size_t>(options.stressFrames) + 8);
  RenderDataPass* pass = nullptr;
  PlayOptions play = BasePlay(options, assets);
  play.autoplay = false;
  play.levelCount = 1;
  // Four frames more than are recorded, as the bags have to be placed before the first one counts:
  // 300 wanted frames get the time of 304. onFrame ignores what comes after the last wanted one.
  play.timeoutSeconds = (options.stressFrames + 4) * static_cast<double>(options.frameTime);
  play.prepare = Prepare(profile, &pass);
  bool placed = false;
  std::string placeError;
  AllocationTrace trace;
  const bool tracing = TracingAllocations();
  play.onLevelLoaded = [&](long long) {
    // Tried once: after a success or a failure later loads do not place bags again.
    if (!placed && placeError.empty()) placed = benchsupport::PlaceStressBags(row.bags, placeError);
    // Armed after the bags are in place, so creating them is not traced.
    if (placed && tracing) trace.Arm(profile);
  };
  play.onFrame = [&] {
    if (placed && series.frames.size() < static_cast<size_t>(options.stressFrames)) {
      series.Record(profile);
      // Overwritten each frame, so the row ends up with the last recorded frame's counts.
      if (pass) row.drawn = pass->drawn(), row.batches = pass->batches(), row.particleQuads = pass->particleQuads();
      if (tracing) trace.NextFrame();
      // Disarmed at the last recorded frame, or the spare frames would be traced although they are
      // not measured.
      if (tracing && series.frames.size() == static_cast<size_t>(options.stressFrames)) trace.Disarm();
    }
  };
  const PlayResult result = PlayHeadless(play);
  if (tracing) {
    // For a run that ended before its last wanted frame, where the trace may still be armed.
    trace.Disarm();
    trace.Print(stderr, std::to_string(row.bags) + " bags");
  }
  if (!placeError.empty() || !result.error.empty()) {
    error = std::to_string(row.bags) + " bags: " + (placeError.empty() ? result.error : placeError);
    return false;
  }
  // A short run is refused, since its figures would otherwise pass for those of the full number of
  // frames.
  if (series.frames.size() < static_cast<size_t>(options.stressFrames)) {
    error = std::to_string(row.bags) + " bags: the hall ran " + std::to_string(series.frames.size()) + " of " +
            std::to_string(options.stressFrames) + " frames";
    return false;
  }
  row.figures = Reduce(series);
  row.peakRssKb = PeakRssKb();
  return true;
}

// ---- output -------------------------------------------------------------------------------------

// The phases a table shows, in its order (Load and Harness are never part of a measured frame).
constexpr FramePhase kShown[] = {FramePhase::Hooks,    FramePhase::Physics,  FramePhase::Bullet,
                                 FramePhase::Routines, FramePhase::Tweens,   FramePhase::Animator,
                                 FramePhase::UiGui,    FramePhase::RenderData, FramePhase::Other};
// In the order of kShown: PrintPhases writes its columns under these heads, so a phase added to
// one needs an entry in the other.
constexpr const char* kShownHeads[] = {"hooks", "physics", "bullet", "routine", "tweens", "anim", "ui/gui", "render",
                                       "other"};

std::string Commit() {
  if (const char* given = std::getenv("BELTWAY_COMMIT"); given && *given) return given;
  std::string out;
  // git runs in the working directory with its error output dropped; when it fails and prints
  // nothing, the answer is "unknown".
  if (FILE* git = popen("git rev-parse --short HEAD 2>/dev/null", "r")) {
    char buffer[64];
    while (std::fgets(buffer, sizeof buffer, git)) out += buffer;
    pclose(git);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out.empty() ? "unknown" : out;
}

// Allocations per frame, all and without the render data's: "96.05/0.90".
std::string Allocs(const Figures& f, bool counted) {
  // Without a counter the averages are zeros that were not measured, hence "n/a".
  if (!counted) return "n/a";
  char text[48];
  std::snprintf(text, sizeof text, "%.2f/%.2f", f.allocationsPerFrame,
                f.allocationsPerFrame - f.phaseAllocationsPerFrame[static_cast<int>(FramePhase::RenderData)]);
  return text;
}

void PrintPhases(const Figures& f) {
  for (FramePhase p : kShown) std::printf(" %7.1f", f.phaseUs[static_cast<int>(p)].mean);
}

// The frame's own work (the median frame less its Bullet step, so that the rare frame that writes
// the stored settings to disk does not weigh) over Bullet's step (its mean per frame: a frame of
// 1/60 s steps 0 or 1 times at 50 steps a second); NaN when Bullet did not step.
double OwnWorkOverBullet(const Figures& f) {
  // An own median of 420 us and a Bullet mean of 60 us give 7. NaN becomes null in the JSON,
  // through NumberOrNull.
  const double bullet = f.phaseUs[static_cast<int>(FramePhase::Bullet)].mean;
  return bullet > 0 ? f.ownUs.median / bullet : std::nan("");
}

double RenderDataPerBag(const StressRow& r) {
  return r.figures.phaseUs[static_cast<int>(FramePhase::RenderData)].mean / static_cast<double>(r.bags);
}

// The exponent of the render data's growth with the bags (PowerFitExponent), NaN with fewer than
// two counts.
double RenderDataFit(const std::vector<StressRow>& stress) {
  // Each count gives the point (bags, mean render data). If 1000 bags take 100 us, an exponent of
  // 1 means 200 us at 2000 bags and 2 means 400 us.
  std::vector<std::pair<double, double>> points;
  for (const StressRow& r : stress)
    points.emplace_back(r.bags, r.figures.phaseUs[static_cast<int>(FramePhase::RenderData)].mean);
  return PowerFitExponent(points);
}

nlohmann::json NumberOrNull(double value) { return std::isnan(value) ? nlohmann::json() : nlohmann::json(value); }

void PrintTable(const std::vector<LevelRow>& levels, const InARow& inARow,
                const std::vector<StressRow>& stress, bool counted, const std::string& header) {
  std::printf("%s\n\n", header.c_str());
  std::printf("Levels (autopilot). Microseconds: a frame is the engine's Step less the harness (autopilot, hasher);\n"
              "median and p95 of frames, -render the median without the render data; phases are means;\n"
              "own/bt: the frame's own work (the median frame less its Bullet step) over Bullet's step (its mean)\n");
  std::printf("%-14s %6s %-4s %7s %7s %7s", "level", "frames", "won", "median", "p95", "-render");
  for (const char* h : kShownHeads) std::printf(" %7s", h);
  std::printf(" %7s %14s %8s %9s %8s\n", "own/bt", "allocs/f/-rdr", "cold ms", "reload ms", "rss MB");
  for (const LevelRow& r : levels) {
    // Just the last part of the name is shown to keep the column narrow: level 2 named "halls/two"
    // becomes "2 two".
    const std::string name = std::to_string(r.level) + " " + std::filesystem::path(r.name).filename().string();
    std::printf("%-14s %6zu %-4s %7.1f %7.1f %7.1f", name.c_str(), r.figures.frames, r.won ? "yes" : "no",
                r.figures.frameUs.median, r.figures.frameUs.p95, r.figures.simulationUs.median);
    PrintPhases(r.figures);
    std::printf(" %7.2f %14s %8.2f %9.2f %8.1f\n", OwnWorkOverBullet(r.figures), Allocs(r.figures, counted).c_str(),
                r.coldMs, r.reloadMs, static_cast<double>(r.peakRssKb) / 1024.0);
  }
  if (inARow.run) {
    std::printf(
        "\nIn a row: %d levels in one engine through the win panel, %d won, %llu frames, %llu loads; "
        "outside the loads ",
        inARow.levels, inARow.won, static_cast<unsigned long long>(inARow.frames),
        static_cast<unsigned long long>(inARow.loads));
    if (counted)
      std::printf("%llu heap calls in %llu frames\n", static_cast<unsigned long long>(inARow.allocations),
                  static_cast<unsigned long long>(inARow.framesWithAllocations));
    else
      std::printf("heap calls n/a\n");
  }
  std::printf("\nStress hall: bags moving on the belt and the floor; rdr/bag: the render data's mean over the bags\n");
  // The empty head stands where the level table has `won`, so the columns of both tables line up.
  std::printf("%-14s %6s %-4s %7s %7s %7s", "bags", "frames", "", "median", "p95", "-render");
  for (const char* h : kShownHeads) std::printf(" %7s", h);
  std::printf(" %7s %14s %8s %9s %8s\n", "rdr/bag", "allocs/f/-rdr", "drawn", "batches", "rss MB");
  for (const StressRow& r : stress) {
    std::printf("%-14d %6zu %-4s %7.1f %7.1f %7.1f", r.bags, r.figures.frames, "", r.figures.frameUs.median,
                r.figures.frameUs.p95, r.figures.simulationUs.median);
    PrintPhases(r.figures);
    std::printf(" %7.2f %14s %8zu %9zu %8.1f\n", RenderDataPerBag(r), Allocs(r.figures, counted).c_str(), r.drawn,
                r.batches, static_cast<double>(r.peakRssKb) / 1024.0);
  }
  if (stress.size() >= 2) {
    const auto [fewest, most] = std::minmax_element(
        stress.begin(), stress.end(), [](const StressRow& a, const StressRow& b) { return a.bags < b.bags; });
    std::printf("Render data against bags: N^%.2f (least squares on the logarithms, %d..%d bags)\n",
                RenderDataFit(stress), fewest->bags, most->bags);
  }
  // Puts the table out before the messages on stderr that may follow it.
  std::fflush(stdout);
}

nlohmann::json SummaryJson(const Summary& s) {
  return {{"median", s.median}, {"p95", s.p95}, {"mean", s.mean}, {"max", s.max}};
}

// Without a counter the allocation keys are still written, as null, so a reader finds the same
// keys either way and cannot take an unmeasured value for 0.
nlohmann::json FiguresJson(const Figures& f, bool counted) {
  nlohmann::json phases = nlohmann::json::object();
  for (int p = 0; p < kFramePhaseCount; ++p) {
    if (p == static_cast<int>(FramePhase::Load) || p == static_cast<int>(FramePhase::Harness)) continue;
    phases[kFramePhaseNames[p]] = SummaryJson(f.phaseUs[p]);
  }
  nlohmann::json out = {{"frames", f.frames},
                        {"frame_us", SummaryJson(f.frameUs)},
                        {"frame_without_render_data_us", SummaryJson(f.simulationUs)},
                        {"frame_without_bullet_us", SummaryJson(f.ownUs)},
                        {"phases_us", phases}};
  if (counted) {
    out["allocations_per_frame"] = f.allocationsPerFrame;
    out["frames_with_allocations"] = f.framesWithAllocations;
    out["max_allocations_in_a_frame"] = f.maxAllocations;
    out["frames_with_allocations_outside_render_data"] = f.framesWithOtherAllocations;
    out["last_frame_with_allocations_outside_render_data"] = f.lastFrameWithOtherAllocations;
    nlohmann::json byPhase = nlohmann::json::object();
    for (int p = 0; p < kFramePhaseCount; ++p)
      if (p != static_cast<int>(FramePhase::Load) && p != static_cast<int>(FramePhase::Harness))
        byPhase[kFramePhaseNames[p]] = f.phaseAllocationsPerFrame[p];
    out["allocations_per_frame_by_phase"] = byPhase;
  } else {
    out["allocations_per_frame"] = nullptr;
    out["frames_with_allocations"] = nullptr;
    out["max_allocations_in_a_frame"] = nullptr;
    out["frames_with_allocations_outside_render_data"] = nullptr;
    out["last_frame_with_allocations_outside_render_data"] = nullptr;
    out["allocations_per_frame_by_phase"] = nullptr;
  }
  return out;
}

// Writes `text` to `file` whole or not at all: a sibling temporary file renamed over it.
bool WriteWhole(const std::filesystem::path& file, const std::string& text, std::string& error) {
  // The temporary file lies in the same folder, and so normally on the same file system, which
  // lets the rename replace the old file in one step: bench.json is first written as
  // bench.json.tmp.
  const std::filesystem::path temporary = file.string() + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    // Tested after closing, so that an error while flushing counts; the partial temporary file is
    // then removed and the old figures stay as they were.
    if (!out) {
      std::error_code ignored;
      std::filesystem::remove(temporary, ignored);
      error = "cannot write the bench figures to " + file.string();
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temporary, file, ec);
  if (ec) {
    std::filesystem::remove(temporary, ec);
    error = "cannot write the bench figures to " + file.string() + ": " + ec.message();
    return false;
  }
  return true;
}

// Before the run: a file the figures could not be written to is refused at once (nothing measured
// is then lost to it).
bool CheckWritable(const std::filesystem::path& file, std::string& error) {
  std::error_code ec;
  // A bare name such as bench.json has no parent path; its folder is the current one.
  const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
  if (std::filesystem::is_directory(file, ec)) {
    error = "cannot write the bench figures to " + file.string() + ": it is a folder";
    return false;
  }
  if (!std::filesystem::is_directory(folder, ec)) {
    error = "cannot write the bench figures to " + file.string() + ": no folder " + folder.string();
    return false;
  }
  // WriteWhole creates a file in the folder and renames it, which takes write and search rights
  // there. The rename would not need write rights on an existing file, so a read-only one is
  // refused by its own test.
  if (::access(folder.c_str(), W_OK | X_OK) != 0 ||
      (std::filesystem::exists(file, ec) && ::access(file.c_str(), W_OK) != 0)) {
    error = "cannot write the bench figures to " + file.string() + ": not writable";
    return false;
  }
  return true;
}

std::string Number(double value, int decimals) {
  char text[48];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

}  // namespace

int RunBench(const Options& options) {
  std::string error;
  if (!options.jsonFile.empty() && !CheckWritable(options.jsonFile, error)) {
    std::fprintf(stderr, "beltway: %s\n", error.c_str());
    return 1;
  }
  // Both macros are needed: an optimised build that keeps its asserts does not count as one here.
  // The result is a warning and a mark in the output, not a refusal.
  const bool optimised =
#if defined(__OPTIMIZE__) && defined(NDEBUG)
      true;
#else
      false;
#endif
  if (!optimised)
    std::fprintf(stderr, "beltway: warning: this is not an optimised build (%s): its timings say little\n",
                 BELTWAY_BUILD_TYPE);
  const bool counted = BenchAllocationCounter() != nullptr;

  const AssetsLookup lookup = FindAssetsFolder(options.assetsFolder);
  // When no folder was found the given path is passed on; if no levels can be listed from it, the
  // check below ends the bench.
  const std::filesystem::path assets = lookup.folder.empty() ? options.assetsFolder : lookup.folder;
  const std::vector<std::string> names = AuthoredLevels(assets, error);
  if (names.empty()) {
    std::fprintf(stderr, "beltway: %s\n", error.c_str());
    return 1;
  }

  std::vector<LevelRow> levels;
  for (size_t i = 0; i < names.size(); ++i) {
    LevelRow row;
    row.level = static_cast<int>(i) + 1;
    row.name = names[i];
    // Both fill the same row. The loads are timed first; if they fail the level is not played, and
    // either failure ends the bench with no table.
    if (!LoadLevel(options, assets, row, error) || !PlayLevel(options, assets, row, error)) {
      std::fprintf(stderr, "beltway: %s\n", error.c_str());
      return 1;
    }
    levels.push_back(row);
  }
  InARow inARow;
  // With a frame limit the levels may be cut short, and this run, which needs them played through
  // to the win panel, is left out.
  if (options.benchFrames == 0 &&
      !PlayInARow(options, assets, static_cast<int>(names.size()), inARow, error)) {
    std::fprintf(stderr, "beltway: %s\n", error.c_str());
    return 1;
  }
  std::vector<StressRow> stress;
  for (int bags : options.stressBags) {
    StressRow row;
    row.bags = bags;
    if (!Stress(options, assets, row, error)) {
      std::fprintf(stderr, "beltway: %s\n", error.c_str());
      return 1;
    }
    stress.push_back(row);
  }

  const std::string cpu = CpuModel();
  // hardware_concurrency may answer 0 when it cannot tell; the header and the machine's slug then
  // use 1.
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const std::string commit = Commit();
  char date[32];
  const std::time_t now = std::time(nullptr);
  // In UTC, as the Z says, so rows written under different time zones can be compared.
  std::strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%SZ", std::gmtime(&now));
  const std::string header = std::string("beltway --bench: ") + BELTWAY_BUILD_TYPE + " build" +
                             (optimised ? "" : " (not optimised)") + ", commit " + commit + ", " +
                             (cpu.empty() ? "unknown CPU" : cpu) + " (" + std::to_string(cores) + " cores), " +
                             "frame time " + Number(options.frameTime * 1e3, 3) + " ms";
  // Printed before the files are written, so a failed write does not lose the figures.
  PrintTable(levels, inARow, stress, counted, header);

  // A failed JSON file sets this to 1, but the history row is still tried.
  int code = 0;
  if (!options.jsonFile.empty()) {
    nlohmann::json doc = {{"format", "beltway-bench"},
                          {"version", kJsonVersion},
                          {"date", date},
                          {"build", {{"type", BELTWAY_BUILD_TYPE}, {"optimised", optimised}, {"commit", commit}}},
                          {"machine", {{"cpu", cpu}, {"cores", cores}, {"slug", MachineSlug(cpu, cores)}}},
                          {"frame_time_s", options.frameTime},
                          {"seed", options.seedGiven ? options.seed : 1u},
                          {"allocations_counted", counted}};
    nlohmann::json phaseNames = nlohmann::json::array();
    for (int p = 0; p < kFramePhaseCount; ++p)
      if (p != static_cast<int>(FramePhase::Load) && p != static_cast<int>(FramePhase::Harness))
        phaseNames.push_back(kFramePhaseNames[p]);
    doc["phases"] = phaseNames;
    nlohmann::json levelList = nlohmann::json::array();
    for (const LevelRow& r : levels) {
      nlohmann::json l = FiguresJson(r.figures, counted);
      l["level"] = r.level;
      l["name"] = r.name;
      l["won"] = r.won;
      l["game_seconds"] = r.gameSeconds;
      l["load_ms"] = {{"cold", r.coldMs}, {"reload", r.reloadMs}};
      l["peak_rss_kb"] = r.peakRssKb;
      l["own_work_over_bullet"] = NumberOrNull(OwnWorkOverBullet(r.figures));
      levelList.push_back(l);
    }
    doc["levels"] = levelList;
    if (inARow.run) {
      nlohmann::json row = {
          {"levels", inARow.levels}, {"won", inARow.won}, {"frames", inARow.frames}, {"loads", inARow.loads}};
      if (counted) {
        row["allocations_outside_loads"] = inARow.allocations;
        row["frames_with_allocations_outside_loads"] = inARow.framesWithAllocations;
        row["max_allocations_in_a_frame_outside_loads"] = inARow.maxAllocations;
      } else {
        row["allocations_outside_loads"] = nullptr;
        row["frames_with_allocations_outside_loads"] = nullptr;
        row["max_allocations_in_a_frame_outside_loads"] = nullptr;
      }
      doc["in_a_row"] = row;
    } else {
      doc["in_a_row"] = nullptr;
    }
    nlohmann::json stressList = nlohmann::json::array();
    for (const StressRow& r : stress) {
      nlohmann::json s = FiguresJson(r.figures, counted);
      s["bags"] = r.bags;
      s["renderers_drawn"] = r.drawn;
      s["batches"] = r.batches;
      s["particle_quads"] = r.particleQuads;
      s["peak_rss_kb"] = r.peakRssKb;
      s["render_data_us_per_bag"] = RenderDataPerBag(r);
      stressList.push_back(s);
    }
    doc["stress"] = stressList;
    doc["render_data_fit_exponent"] = NumberOrNull(RenderDataFit(stress));
    // Taken at the end, so it covers the whole bench and is at least as high as each row's.
    doc["peak_rss_kb"] = PeakRssKb();
    if (!WriteWhole(options.jsonFile, doc.dump(2) + "\n", error)) {
      std::fprintf(stderr, "beltway: %s\n", error.c_str());
      code = 1;
    }
  }

  if (!options.historyFolder.empty()) {
    // One row per run: the worst level's median and p95 frame, the most allocations per frame of a
    // level, the slowest loads, then the stress curve's frame medians.
    double median = 0, p95 = 0, allocs = 0, bareAllocs = 0, cold = 0, reload = 0;
    // Each maximum is taken on its own, so one history row can hold the median of one level and
    // the load time of another.
    for (const LevelRow& r : levels) {
      median = std::max(median, r.figures.frameUs.median);
      p95 = std::max(p95, r.figures.frameUs.p95);
      allocs = std::max(allocs, r.figures.allocationsPerFrame);
      // The difference is formed per level before the maximum: levels with 96 and 50 allocations,
      // 95 and 40 of them render data, give 10 and not 1.
      bareAllocs = std::max(bareAllocs, r.figures.allocationsPerFrame -
                                            r.figures.phaseAllocationsPerFrame[static_cast<int>(FramePhase::RenderData)]);
      cold = std::max(cold, r.coldMs);
      reload = std::max(reload, r.reloadMs);
    }
    std::string head = "date,commit,build_type,levels,worst_level_median_us,worst_level_p95_us,"
                       "worst_level_allocs_per_frame,worst_level_allocs_per_frame_without_render_data,"
                       "worst_cold_load_ms,worst_reload_ms";
    std::string row = std::string(date) + "," + commit + "," + BELTWAY_BUILD_TYPE + "," +
                      std::to_string(levels.size()) + "," + Number(median, 1) + "," + Number(p95, 1) + "," +
                      (counted ? Number(allocs, 2) : "n/a") + "," + (counted ? Number(bareAllocs, 2) : "n/a") + "," +
                      Number(cold, 2) + "," + Number(reload, 2);
    // The stress columns are the default counts, so every run's row fits the file; a count not
    // run is left empty.
    for (int bags : kHistoryStressBags) {
      // Head and row grow in the same loop, so they keep the same number of fields.
      head += ",stress_" + std::to_string(bags) + "_median_us";
      auto it = std::find_if(stress.begin(), stress.end(), [bags](const StressRow& r) { return r.bags == bags; });
      // A count of 2000 that was not run still adds its comma with nothing after it; a count
      // outside the list, such as 750, is in the table and the JSON but gets no column.
      row += "," + (it == stress.end() ? std::string() : Number(it->figures.frameUs.median, 1));
    }
    // One file per machine slug, so timings from machines with different slugs do not mix.
    const std::filesystem::path file = options.historyFolder / (MachineSlug(cpu, cores) + ".csv");
    if (!AppendCsvRow(file, head, row, error)) {
      std::fprintf(stderr, "beltway: %s\n", error.c_str());
      code = 1;
    } else {
      std::fprintf(stderr, "beltway: appended the run to %s\n", file.string().c_str());
    }
  }
  return code;
}

}  // namespace beltway
