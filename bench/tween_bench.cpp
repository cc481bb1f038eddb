// The tween engine under steady play: cost per tween update, heap allocations after warm-up, the
// cost of starting a tween, and the same curves stepped through tweeny for comparison.
//
// Heap allocations are counted by the benchmarks' counter (AllocationCounter.h), in this binary only.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <tweeny/tweeny.h>
#include <vector>

#include "AllocationCounter.h"
#include "engine/core/Log.h"
#include "engine/scene/Engine.h"
#include "engine/tween/TweenEngine.h"
#include "engine/ui/Image.h"

namespace {

using namespace engine;

// SteadyPlay has to add up to this number: 2,000 transforms with four tweens each plus 2,000
// images with one. BM_TweenSteadyPlay checks the running count against it, and the per-update
// costs divide by it.
constexpr int kLiveTweens = 10'000;
constexpr int kFrames = 10'000;
// 600 frames of 16 ms are 9.6 s of play, several times the longest duration of 1.999 s, so tweens
// have ended and restarted before anything is measured.
constexpr int kWarmUpFrames = 600;
constexpr float kFrameSeconds = 0.016f;  // 16 ms, so tweeny's integer milliseconds match exactly
// Must stay equal to kFrameSeconds, or the two sides would advance by different amounts per frame.
constexpr int kFrameMilliseconds = 16;

// Deterministic and allocation-free.
struct XorShift {
  // The seed must not be zero, because shifts and xors of zero give zero for ever. As it is fixed,
  // each new XorShift repeats the same sequence.
  uint32_t s = 2463534242u;
  uint32_t Next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
  }
  // Dropping 8 bits leaves 24, which a float holds exactly; dividing by 2^24 gives a fraction from
  // 0 to just under 1. For Range(-10, 10), a draw of 8388608 gives 0.5 and so 0.
  float Range(float lo, float hi) { return lo + (hi - lo) * static_cast<float>(Next() >> 8) * (1.f / 16777216.f); }
  // Gives 0 to n - 1; n must be positive, since the remainder by zero is undefined.
  int Below(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }
};

// A headless engine with a scene of plain objects.
struct World {
  World() {
    Log::SetEchoToStderr(false);
    EngineOptions options;
    options.dataFolder = std::filesystem::temp_directory_path() / "beltway-tween-bench";
    options.persistSettings = false;
    engine = std::make_unique<Engine>(options);
    tweens = &TweenEngine::Of(*engine);
  }
  std::unique_ptr<Engine> engine;
  // Not owned: it is obtained from the engine above and is used only while that engine lives.
  TweenEngine* tweens;
};

// Duration and curve of the i-th tween of a sequence, shared by our engine and tweeny.
float DurationOf(XorShift& rng) { return static_cast<float>(250 + rng.Below(1750)) / 1000.f; }  // whole ms
// Relies on the Ease values running from 0 to kEaseCount - 1 without gaps, so that consecutive
// indices go through all the curves in turn.
Ease EaseOf(int i) { return static_cast<Ease>(i % kEaseCount); }

// ---- steady play: 10,000 live tweens, completions, restarts and kills -----------------------------

// 2,000 transforms each run x, y, z and rotation tweens; 2,000 images run alpha tweens. A completed
// tween restarts at once from its completion step; every frame the tweens of 20 random transforms
// and 5 random images are killed and started again.
struct SteadyPlay {
  static constexpr int kTransforms = 2'000;
  static constexpr int kImages = 2'000;
  World world;
  std::vector<Transform*> transforms;
  std::vector<Image*> images;
  XorShift rng;
  // Goes up by one with each tween started, whether first start or restart, so the curves are
  // dealt out in rotation.
  int sequence = 0;

  SteadyPlay() {
    for (int i = 0; i < kTransforms; ++i) transforms.push_back(&SceneObject::Create("T").transform());
    for (int i = 0; i < kImages; ++i) images.push_back(&SceneObject::Create("I").AddComponent<Image>());
    for (int i = 0; i < kTransforms; ++i) StartAll(i);
    for (int i = 0; i < kImages; ++i) StartAlpha(i);
  }

  // The completion step starts the same axis again with a new target, duration and curve, which
  // keeps the number of live tweens constant. It captures this, so a SteadyPlay must not be moved
  // or copied while its tweens run.
  void StartAxis(int index, TweenAxis axis) {
    world.tweens->LocalMoveAxis(*transforms[index], axis, rng.Range(-10.f, 10.f), DurationOf(rng), EaseOf(sequence++))
        .OnComplete([this, index, axis] { StartAxis(index, axis); });
  }
  void StartRotation(int index) {
    Vector3 euler(rng.Range(-180.f, 180.f), rng.Range(-180.f, 180.f), 0.f);
    world.tweens->LocalRotate(*transforms[index], euler, DurationOf(rng), EaseOf(sequence++))
        .OnComplete([this, index] { StartRotation(index); });
  }
  // Starts the four tweens that Kill on this transform takes away in Frame; adding one here also
  // changes the total that kLiveTweens must match.
  void StartAll(int index) {
    StartAxis(index, TweenAxis::X);
    StartAxis(index, TweenAxis::Y);
    StartAxis(index, TweenAxis::Z);
    StartRotation(index);
  }
  void StartAlpha(int index) {
    world.tweens->FadeAlpha(*images[index], rng.Range(0.f, 1.f), DurationOf(rng), EaseOf(sequence++))
        .OnComplete([this, index] { StartAlpha(index); });
  }

  // Each kill is paired with a start of the same tweens, so the live count holds: 20 * 4 + 5 = 85
  // restarts a frame on top of those from completions. An index drawn twice is merely killed and
  // started twice.
  void Frame() {
    for (int k = 0; k < 20; ++k) {
      int i = rng.Below(kTransforms);
      world.tweens->Kill(*transforms[i]);
      StartAll(i);
    }
    for (int k = 0; k < 5; ++k) {
      int i = rng.Below(kImages);
      world.tweens->Kill(*images[i]);
      StartAlpha(i);
    }
    world.engine->Step(kFrameSeconds);
  }
};

void BM_TweenSteadyPlay(benchmark::State& state) {
  SteadyPlay play;
  for (int f = 0; f < kWarmUpFrames; ++f) play.Frame();
  // Taken after the warm-up, so that building the scene and the early growth of the tween storage
  // are not counted.
  const uint64_t allocationsBefore = benchsupport::Allocations();
  for (auto _ : state) play.Frame();
  // Read before the counters are filled in, because adding entries to state.counters allocates
  // too.
  const uint64_t allocations = benchsupport::Allocations() - allocationsBefore;
  if (play.world.tweens->runningCount() != static_cast<size_t>(kLiveTweens)) state.SkipWithError("live count drifted");
  state.counters["live_tweens"] = static_cast<double>(play.world.tweens->runningCount());
  state.counters["allocations"] = static_cast<double>(allocations);
  // An inverted rate is time divided by count, in seconds: 10,000 frames of 10,000 tweens are 100
  // million updates, so 5 s of run time gives 50 ns per update.
  state.counters["ns_per_update"] = benchmark::Counter(static_cast<double>(state.iterations()) * kLiveTweens,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["pool_records"] = static_cast<double>(play.world.tweens->capacity());
}
BENCHMARK(BM_TweenSteadyPlay)->Iterations(kFrames)->Unit(benchmark::kMillisecond);

// ---- starting a tween ---------------------------------------------------------------------------

// Starts tweens in batches; between batches (untimed) they are killed and their records recycled.
template <bool kWithCompletion>
void BM_TweenStart(benchmark::State& state) {
  constexpr int kBatch = 1'000;
  World world;
  std::vector<Transform*> transforms;
  for (int i = 0; i < kBatch; ++i) transforms.push_back(&SceneObject::Create("T").transform());
  int completions = 0;
  int* counter = &completions;
  // Clears the batch between timed parts: the kills are followed by one engine step before the
  // next batch starts.
  auto recycle = [&] {
    world.tweens->KillAll();
    world.engine->Step(kFrameSeconds);
  };
  // An untimed first batch, started and recycled before the allocation count is read, so that the
  // timed batches can reuse its records.
  for (int i = 0; i < kBatch; ++i) world.tweens->LocalMoveAxis(*transforms[i], TweenAxis::Y, 1.f, 0.5f);
  recycle();
  const uint64_t allocationsBefore = benchsupport::Allocations();
  for (auto _ : state) {
    for (int i = 0; i < kBatch; ++i) {
      Tween t = world.tweens->LocalMoveAxis(*transforms[i], TweenAxis::Y, 1.f, 0.5f, Ease::OutBack);
      // Decided at compile time, so the variant without completion carries no test or callback in
      // its timed loop.
      if constexpr (kWithCompletion) t.OnComplete([counter] { ++*counter; });
      benchmark::DoNotOptimize(t);
    }
    // Pausing stops the clock but not the allocation counter, so allocations made by recycle are
    // included in the total below.
    state.PauseTiming();
    recycle();
    state.ResumeTiming();
  }
  state.counters["allocations"] = static_cast<double>(benchsupport::Allocations() - allocationsBefore);
  state.counters["ns_per_start"] = benchmark::Counter(static_cast<double>(state.iterations()) * kBatch,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TweenStart<false>)->Name("BM_TweenStart");
BENCHMARK(BM_TweenStart<true>)->Name("BM_TweenStartWithCompletion");

// ---- the same curves through tweeny -------------------------------------------------------------

// Both sides: 10,000 single-axis position tweens on 3,334 transforms, durations of whole
// milliseconds, curves drawn at random from the whole set, restarted when they end; each frame
// writes every value into its transform's local position. Ours restarts with a fresh tween from
// the completion step; tweeny rewinds its tween in place (cheaper, and kinder to it than building
// a new one). A bare loop doing only the shared work (curve, then the write) is the floor.
// Each runs three times; the best run counts.
struct AxisSetup {
  int transform;
  TweenAxis axis;
  float to;
  // Whole milliseconds suit tweeny's integer durations, and the largest, 1999, fits easily in 16
  // bits.
  uint16_t milliseconds;
  Ease ease;
};

// Starts from the default seed on each call, so the three benchmarks get identical lists. Three
// consecutive tweens share a transform: tween 7 goes to transform 7 / 3 = 2 on axis 7 % 3 = 1.
// Adding 0.5 before the cast rounds to the nearest millisecond, where a product just under 251
// would otherwise be cut to 250.
std::vector<AxisSetup> AxisSetups() {
  XorShift rng;
  std::vector<AxisSetup> setups;
  for (int i = 0; i < kLiveTweens; ++i)
    setups.push_back({i / 3, static_cast<TweenAxis>(i % 3), rng.Range(-10.f, 10.f),
                      static_cast<uint16_t>(DurationOf(rng) * 1000.f + 0.5f), static_cast<Ease>(rng.Below(kEaseCount))});
  return setups;
}

// These outlive the separate repetitions and carry the results to main; zero means that the
// benchmark has not run.
double g_oursNsPerUpdate = 0.0;
double g_tweenyNsPerUpdate = 0.0;
double g_bareNsPerUpdate = 0.0;

// Stores the smaller value in best, taking the first one as it is: 12, 10 and 11 in turn leave 12,
// 10 and 10.
double Best(double& best, double ns) { return best = best > 0.0 ? std::min(best, ns) : ns; }

void BM_AxisUpdateOurs(benchmark::State& state) {
  World world;
  const std::vector<AxisSetup> setups = AxisSetups();
  std::vector<Transform*> transforms;
  // The bound is inclusive because the last tween, 9,999, belongs to transform 3,333. That makes
  // 3,334 transforms, the last with an X tween only.
  for (int i = 0; i <= kLiveTweens / 3; ++i) transforms.push_back(&SceneObject::Create("T").transform());
  // Completion steps capture the address of this object, so it has to stay in place as long as
  // frames are stepped.
  struct Restart {
    World* world;
    std::vector<Transform*>* transforms;
    const std::vector<AxisSetup>* setups;
    void Start(int i) {
      const AxisSetup& s = (*setups)[i];
      world->tweens->LocalMoveAxis(*(*transforms)[s.transform], s.axis, s.to, s.milliseconds / 1000.f, s.ease)
          .OnComplete([this, i] { Start(i); });
    }
  } restart{&world, &transforms, &setups};
  for (int i = 0; i < kLiveTweens; ++i) restart.Start(i);
  for (int f = 0; f < kWarmUpFrames; ++f) world.engine->Step(kFrameSeconds);
  // Timed by hand besides the library's own timing, so that the figure can be kept for the summary
  // in main.
  const auto begin = std::chrono::steady_clock::now();
  for (auto _ : state) world.engine->Step(kFrameSeconds);
  const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - begin).count();
  // Already in nanoseconds, so it is a plain number here and not an inverted rate.
  state.counters["ns_per_update"] = ns / (static_cast<double>(state.iterations()) * kLiveTweens);
  Best(g_oursNsPerUpdate, ns / (static_cast<double>(state.iterations()) * kLiveTweens));
}
BENCHMARK(BM_AxisUpdateOurs)->Iterations(kFrames)->Repetitions(3)->Unit(benchmark::kMillisecond);

tweeny::tween<float> MakeTweeny(float from, const AxisSetup& s) {
  auto t = tweeny::from(from).to(s.to).during(s.milliseconds);
  // There is no default case: an Ease value missing here would keep tweeny's initial easing, and
  // the two sides would then run different curves. A new curve needs a case of its own.
  switch (s.ease) {
    case Ease::Linear: t.via(tweeny::easing::linear); break;
    case Ease::InSine: t.via(tweeny::easing::sinusoidalIn); break;
    case Ease::OutSine: t.via(tweeny::easing::sinusoidalOut); break;
    case Ease::InOutSine: t.via(tweeny::easing::sinusoidalInOut); break;
    case Ease::InQuad: t.via(tweeny::easing::quadraticIn); break;
    case Ease::OutQuad: t.via(tweeny::easing::quadraticOut); break;
    case Ease::InOutQuad: t.via(tweeny::easing::quadraticInOut); break;
    case Ease::InCubic: t.via(tweeny::easing::cubicIn); break;
    case Ease::OutCubic: t.via(tweeny::easing::cubicOut); break;
    case Ease::InOutCubic: t.via(tweeny::easing::cubicInOut); break;
    case Ease::InQuart: t.via(tweeny::easing::quarticIn); break;
    case Ease::OutQuart: t.via(tweeny::easing::quarticOut); break;
    case Ease::InOutQuart: t.via(tweeny::easing::quarticInOut); break;
    case Ease::InQuint: t.via(tweeny::easing::quinticIn); break;
    case Ease::OutQuint: t.via(tweeny::easing::quinticOut); break;
    case Ease::InOutQuint: t.via(tweeny::easing::quinticInOut); break;
    case Ease::InExpo: t.via(tweeny::easing::exponentialIn); break;
    case Ease::OutExpo: t.via(tweeny::easing::exponentialOut); break;
    case Ease::InOutExpo: t.via(tweeny::easing::exponentialInOut); break;
    case Ease::InCirc: t.via(tweeny::easing::circularIn); break;
    case Ease::OutCirc: t.via(tweeny::easing::circularOut); break;
    case Ease::InOutCirc: t.via(tweeny::easing::circularInOut); break;
    case Ease::InBack: t.via(tweeny::easing::backIn); break;
    case Ease::OutBack: t.via(tweeny::easing::backOut); break;
    case Ease::InOutBack: t.via(tweeny::easing::backInOut); break;
    case Ease::InElastic: t.via(tweeny::easing::elasticIn); break;
    case Ease::OutElastic: t.via(tweeny::easing::elasticOut); break;
    case Ease::InOutElastic: t.via(tweeny::easing::elasticInOut); break;
    case Ease::InBounce: t.via(tweeny::easing::bounceIn); break;
    case Ease::OutBounce: t.via(tweeny::easing::bounceOut); break;
    case Ease::InOutBounce: t.via(tweeny::easing::bounceInOut); break;
  }
  return t;
}

void BM_AxisUpdateTweeny(benchmark::State& state) {
  World world;
  const std::vector<AxisSetup> setups = AxisSetups();
  std::vector<Transform*> transforms;
  for (int i = 0; i <= kLiveTweens / 3; ++i) transforms.push_back(&SceneObject::Create("T").transform());
  std::vector<tweeny::tween<float>> tweens;
  tweens.reserve(kLiveTweens);
  for (int i = 0; i < kLiveTweens; ++i) tweens.push_back(MakeTweeny(0.f, setups[i]));
  auto frame = [&] {
    for (int i = 0; i < kLiveTweens; ++i) {
      tweeny::tween<float>& t = tweens[i];
      // The integer argument selects tweeny's step by milliseconds; a float would be taken as a
      // share of the whole progress.
      const float value = t.step(kFrameMilliseconds);
      Transform& target = *transforms[setups[i].transform];
      // Up to three tweens write to one transform, so the position is read back and only this
      // tween's axis is replaced.
      Vector3 p = target.localPosition();
      p[static_cast<int>(setups[i].axis)] = value;
      target.SetLocalPosition(p);
      // Rewinds to progress 0 and drops the overshoot: a 250 ms tween ends on its 16th frame, at
      // 256 ms, and the extra 6 ms are not carried over.
      if (t.progress() >= 1.f) t.seek(0.f);
    }
    world.engine->Step(kFrameSeconds);  // the same empty frame our side pays for
  };
  for (int f = 0; f < kWarmUpFrames; ++f) frame();
  const auto begin = std::chrono::steady_clock::now();
  for (auto _ : state) frame();
  const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - begin).count();
  state.counters["ns_per_update"] = ns / (static_cast<double>(state.iterations()) * kLiveTweens);
  Best(g_tweenyNsPerUpdate, ns / (static_cast<double>(state.iterations()) * kLiveTweens));
}
BENCHMARK(BM_AxisUpdateTweeny)->Iterations(kFrames)->Repetitions(3)->Unit(benchmark::kMillisecond);

void BM_AxisUpdateBareLoop(benchmark::State& state) {
  World world;
  const std::vector<AxisSetup> setups = AxisSetups();
  std::vector<Transform*> transforms;
  for (int i = 0; i <= kLiveTweens / 3; ++i) transforms.push_back(&SceneObject::Create("T").transform());
  std::vector<int> elapsedMs(kLiveTweens, 0);
  auto frame = [&] {
    for (int i = 0; i < kLiveTweens; ++i) {
      const AxisSetup& s = setups[i];
      int& ms = elapsedMs[i];
      ms += kFrameMilliseconds;
      // Wrapping at the duration keeps the fraction below 1, so the division never passes a value
      // beyond the curve's end.
      if (ms >= s.milliseconds) ms = 0;
      // The curve runs from 0 to the target, so scaling its value by s.to is enough.
      const float value = s.to * Evaluate(s.ease, static_cast<float>(ms) / s.milliseconds);
      Transform& target = *transforms[s.transform];
      const Vector3 p = target.localPosition();
      target.SetLocalPosition({s.axis == TweenAxis::X ? value : p.x, s.axis == TweenAxis::Y ? value : p.y,
                               s.axis == TweenAxis::Z ? value : p.z});
    }
    world.engine->Step(kFrameSeconds);
  };
  for (int f = 0; f < kWarmUpFrames; ++f) frame();
  const auto begin = std::chrono::steady_clock::now();
  for (auto _ : state) frame();
  const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - begin).count();
  state.counters["ns_per_update"] = ns / (static_cast<double>(state.iterations()) * kLiveTweens);
  Best(g_bareNsPerUpdate, ns / (static_cast<double>(state.iterations()) * kLiveTweens));
}
BENCHMARK(BM_AxisUpdateBareLoop)->Iterations(kFrames)->Repetitions(3)->Unit(benchmark::kMillisecond);

}  // namespace

// Written out in place of BENCHMARK_MAIN, because the comparison can be printed only after all
// repetitions have finished.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // A filter on the command line may leave either side out, and the ratio needs both. A ratio of
  // 0.333 means one third of tweeny's time, such as 10 ns against 30 ns. The result does not
  // affect the exit code.
  if (g_oursNsPerUpdate > 0.0 && g_tweenyNsPerUpdate > 0.0)
    std::printf("per tween update (best of 3): ours %.2f ns, tweeny %.2f ns, bare loop %.2f ns; "
                "ours/tweeny = %.3f (target <= 0.333)\n",
                g_oursNsPerUpdate, g_tweenyNsPerUpdate, g_bareNsPerUpdate, g_oursNsPerUpdate / g_tweenyNsPerUpdate);
  return 0;
}
