// No level leaves a player stuck: a wandering thumb (random drags from a seeded generator, through
// pointer events only) plays each of 100 runs over levels 1-12, and every run either ends within
// ten minutes of game time or stands where the autopilot, handed the game there, still wins.
// (Without the dead-end check, many of these runs stand still for good: bags lost so that a
// colour can no longer serve its queue, while other bags rest free on the floor.)

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/scene/Engine.h"
#include "game/GameTypes.h"
#include "play/Autopilot.h"
#include "play/HeadlessPlay.h"
#include "support/EngineFixture.h"

namespace {

// Under the address sanitizer every frame costs several times as much: two runs per level there.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kRuns = 24;
#else
constexpr int kRuns = 100;
#endif
constexpr int kLevels = 12;
constexpr double kWanderSeconds = 600.0;     // the ten minutes a level may take the wanderer
constexpr double kAutopilotSeconds = 300.0;  // what the autopilot gets after that
// The autopilot's figures hold at 30 frames a second (BotTests); the wanderer needs no finer.
constexpr float kFrame = 1.f / 30.f;
constexpr int kFinger = 7;

// A thumb that taps to play, then drags from random points in random directions for random
// lengths of time, lifting between drags.
class Wanderer {
 public:
  explicit Wanderer(uint32_t seed) : random_(seed) {}

  void Frame(double now) {
    const engine::Vector2 screen(static_cast<float>(engine::Screen::width()),
                                 static_cast<float>(engine::Screen::height()));
    if (!started_) {
      if (now < 0.7) return;  // the fade reveals the level first
      engine::Input::PushPointerDown(kFinger, screen * 0.5f);
      engine::Input::PushPointerUp(kFinger, screen * 0.5f);
      started_ = true;
      next_ = now + Uniform(0.1, 0.5);
      return;
    }
    if (now < next_) {
      if (down_) engine::Input::PushPointerMove(kFinger, at_ += step_);
      return;
    }
    if (down_) {
      engine::Input::PushPointerUp(kFinger, at_);
      down_ = false;
      next_ = now + Uniform(0.0, 0.6);  // a pause between drags
      return;
    }
    at_ = engine::Vector2(static_cast<float>(Uniform(0.1, 0.9)) * screen.x,
                          static_cast<float>(Uniform(0.1, 0.8)) * screen.y);
    const double angle = Uniform(0.0, 6.283185307179586);
    const float perFrame = static_cast<float>(Uniform(2.0, 25.0));  // pixels: a nudge to a full push
    step_ =
        engine::Vector2(static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle))) * perFrame;
    engine::Input::PushPointerDown(kFinger, at_);
    down_ = true;
    next_ = now + Uniform(0.2, 3.0);
  }
  // The finger off the screen, as a player hands the phone over.
  void Lift() {
    if (down_) engine::Input::PushPointerUp(kFinger, at_);
    down_ = false;
  }

 private:
  double Uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(random_); }

  std::mt19937 random_;
  bool started_ = false, down_ = false;
  double next_ = 0.0;
  engine::Vector2 at_, step_;
};

class WanderingPlayerTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    RegisterGameTypes();
  }
};

TEST_F(WanderingPlayerTest, EveryRunEndsOrTheAutopilotCanStillWinIt) {
  int endedByWandering = 0, wonByAutopilot = 0;
  for (int run = 0; run < kRuns; ++run) {
    const int level = run % kLevels + 1;
    const uint32_t seed = static_cast<uint32_t>(run + 1);
    SCOPED_TRACE("level " + std::to_string(level) + ", seed " + std::to_string(seed));
    Wanderer thumb(seed * 7919u);
    engine::Engine* running = nullptr;
    bool handedOver = false;
    double handedAt = 0.0;

    PlayOptions options;
    options.assetsFolder = BELTWAY_ASSETS_DIR;
    options.seed = seed;
    options.firstLevel = level;
    options.frameTime = kFrame;
    options.autoplay = false;
    options.timeoutSeconds = kWanderSeconds + kAutopilotSeconds;
    options.prepare = [&](engine::Engine& engine) { running = &engine; };
    options.onFrame = [&] {
      const double now = engine::Time::timeAsDouble();
      if (handedOver) return;
      if (now < kWanderSeconds) {
        thumb.Frame(now);
        return;
      }
      thumb.Lift();
      running->AddSubsystem<Autopilot>();
      handedOver = true;
      handedAt = now;
    };
    const PlayResult result = PlayHeadless(options);
    ASSERT_EQ(result.error, "");
    ASSERT_EQ(result.levels.size(), 1u);
    const LevelResult& played = result.levels.front();
    if (!handedOver) {
      EXPECT_FALSE(played.timedOut) << FormatLevelLine(played);
      ++endedByWandering;
      continue;
    }
    EXPECT_TRUE(played.won) << "the autopilot, handed the game at " << handedAt
                            << " s, could not win it: " << FormatLevelLine(played);
    wonByAutopilot += played.won;
  }
  RecordProperty("endedByWandering", endedByWandering);
  RecordProperty("wonByAutopilot", wonByAutopilot);
}

}  // namespace
