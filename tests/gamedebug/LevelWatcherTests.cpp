// --watch: an edit of the level file being played rebuilds the level; a broken edit is reported
// (log and screen) and play goes on with the level as it was.

#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/data/AssetStore.h"
#include "engine/gui/Gui.h"
#include "engine/ui/EventSystem.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelManager.h"
#include "game/hall/Section.h"
#include "gamedebug/GameDebugTypes.h"
#include "gamedebug/GameScene.h"
#include "gamedebug/LevelWatcher.h"
#include "tests/gamedebug/GameDebugFixture.h"

namespace gamedebugtest {
namespace {

namespace fs = std::filesystem;
using namespace engine;

class LevelWatcherTest : public GameDebugTest {
 protected:
  void SetUp() override {
    GameDebugTest::SetUp();
    fs::copy(BELTWAY_ASSETS_DIR, assets_.path(), fs::copy_options::recursive);
    level_ = assets_.path() / "levels" / "Level01.json";
    original_ = files::ReadAll(level_);
    watcher_ = &engine().AddSubsystem<LevelWatcher>();
    Load(/*debugTools=*/false, assets_.path());
    Seconds(0.5f);
    ASSERT_EQ(watcher_->watched(), "levels/Level01");
  }

  // The level file with every section's passenger count written as `count` (any JSON text).
  std::string WithPassengers(const std::string& count) const {
    const std::string key = "\"passengerCount\": ";
    std::string out;
    size_t from = 0;
    for (size_t at = original_.find(key); at != std::string::npos; at = original_.find(key, from)) {
      const size_t digits = at + key.size();
      out.append(original_, from, digits - from);
      out.append(count);
      from = original_.find_first_not_of("0123456789", digits);
    }
    out.append(original_, from, std::string::npos);
    return out;
  }
  std::string WithPassengers(int count) const { return WithPassengers(std::to_string(count)); }
  void Edit(const std::string& text) {
    std::ofstream(level_, std::ios::binary | std::ios::trunc) << text;
    Seconds(2.f * static_cast<float>(LevelWatcher::kPollSeconds));
  }
  // Instance ids are never reused: a new id is a new scene.
  int HubId() { return engine().scene().FindObjectOfType<GameManager>()->GetInstanceID(); }
  // Each section's passenger count as built (a section queues that many less two).
  std::vector<int> Counts() {
    std::vector<int> counts;
    for (Section* s : engine().scene().FindObjectsOfType<Section>()) {
      EXPECT_EQ(static_cast<int>(s->passengers.size()), s->passengerCount - 2);
      counts.push_back(s->passengerCount);
    }
    return counts;
  }

  ::testing::AssertionResult EveryCountIs(int count) {
    const std::vector<int> counts = Counts();
    if (counts.empty()) return ::testing::AssertionFailure() << "no sections";
    for (int c : counts)
      if (c != count) return ::testing::AssertionFailure() << "a section counts " << c << ", not " << count;
    return ::testing::AssertionSuccess();
  }

  testsupport::TempFolder assets_;
  fs::path level_;
  std::string original_;
  LevelWatcher* watcher_ = nullptr;
};

TEST_F(LevelWatcherTest, AnEditOfThePassengerCountRebuildsTheLevel) {
  const size_t sections = Counts().size();
  ASSERT_TRUE(EveryCountIs(4)) << "Level01 ships with a count of four per section";
  const int oldHub = HubId();

  Edit(WithPassengers(6));
  EXPECT_EQ(watcher_->reloads(), 1);
  EXPECT_TRUE(watcher_->error().empty());
  EXPECT_NE(HubId(), oldHub) << "the scene was loaded again";
  EXPECT_TRUE(EveryCountIs(6));
  EXPECT_EQ(engine().scene().FindObjectOfType<GameManager>()->passengers.size(), 4u * sections);

  Seconds(1.f);
  EXPECT_EQ(watcher_->reloads(), 1) << "an unchanged file is not reloaded again";
}

TEST_F(LevelWatcherTest, ABrokenEditIsReportedAndPlayGoesOnWithTheLevelAsItWas) {
  ExpectErrorLines();  // each broken edit is logged
  struct Case {
    const char* name;
    std::string text;
    const char* named;  ///< what the error names besides the file
  };
  const Case cases[] = {
      {"truncated file", original_.substr(0, original_.size() / 2), "levels/Level01.json"},
      {"wrong field type", WithPassengers("\"many\""), "Section.passengerCount"},
      // Values outside the allowed range are refused by the same table as at start-up.
      {"a huge count", WithPassengers("100000000"), "Section.passengerCount: the value 100000000 is outside the allowed range 0 to 100"},
      {"a negative count", WithPassengers("-2147483648"), "Section.passengerCount: the value -2147483648 is outside"},
      {"a count written twice", WithPassengers("4, \"passengerCount\": 100000000"), "duplicate key \"passengerCount\""},
  };
  const int hub = HubId();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t errorsBefore = log_.Texts(LogLevel::Error).size();
    Edit(c.text);
    EXPECT_EQ(watcher_->reloads(), 0);
    EXPECT_NE(watcher_->error().find("levels/Level01"), std::string::npos) << watcher_->error();
    EXPECT_NE(watcher_->error().find(c.named), std::string::npos) << watcher_->error();
    EXPECT_EQ(HubId(), hub) << "the game goes on: no reload";
    EXPECT_TRUE(log_.Contains(LogLevel::Error, watcher_->error()));
    EXPECT_GT(log_.Texts(LogLevel::Error).size(), errorsBefore);
    bool shown = false;
    for (const GuiDrawCommand& d : Gui::drawList()) shown |= d.text == watcher_->error();
    EXPECT_TRUE(shown) << "the error is on screen";
    Seconds(1.f);
    EXPECT_EQ(HubId(), hub);
  }
  // A replay after a broken edit plays the level as it was, not the broken file.
  LevelManager::Instance().ReplayLevel();
  Frames(2);
  EXPECT_TRUE(EveryCountIs(4));
  EXPECT_EQ(watcher_->reloads(), 0);

  // Mending the file takes it and clears the error.
  Edit(WithPassengers(3));
  EXPECT_EQ(watcher_->reloads(), 1);
  EXPECT_TRUE(watcher_->error().empty());
  EXPECT_TRUE(EveryCountIs(3));
}

// The heap in use: the sanitizer allocator's count where one owns malloc, else glibc's.
extern "C" __attribute__((weak)) size_t __sanitizer_get_current_allocated_bytes();
long long HeapInUse() {
  if (__sanitizer_get_current_allocated_bytes)
    return static_cast<long long>(__sanitizer_get_current_allocated_bytes());
  const struct mallinfo2 info = ::mallinfo2();
  return static_cast<long long>(info.uordblks + info.hblkhd);
}

// The reloads of the loop below: BELTWAY_WATCH_RELOADS, else 500 (some 5 s in a debug build; the
// soak entry soak.WatchReloads runs 10,000, a working day of edits saved every few seconds).
int WatchReloads() {
  const char* given = std::getenv("BELTWAY_WATCH_RELOADS");
  const int count = given ? std::atoi(given) : 0;
  return count > 0 ? count : 500;
}

// An edit loop: each edit is taken and the scene is loaded again, and memory holds still (within
// 1 MB however many reloads). Its own engine, without the fixture's log captures (which keep
// every line: the watcher logs one per reload).
TEST(LevelWatcherMemoryTest, ReloadsHoldMemoryFlat) {
  constexpr int kWarmUp = 50;
  const int kReloads = WatchReloads();
  constexpr long long kAllowedGrowth = 1 << 20;
  testsupport::TempFolder assets, data;
  fs::copy(BELTWAY_ASSETS_DIR, assets.path(), fs::copy_options::recursive);
  const fs::path level = assets.path() / "levels" / "Level01.json";
  const std::string original = files::ReadAll(level);
  // Two versions of the level, 4 and 5 passengers a section, written in turn.
  std::string edited = original;
  for (size_t at = 0; (at = edited.find("\"passengerCount\": 4", at)) != std::string::npos; ++at)
    edited[at + 18] = '5';
  ASSERT_NE(edited, original);

  engine::Screen::SetSize(1080, 1920);
  RegisterGameDebugTypes();
  engine::EngineOptions options;
  options.dataFolder = data.path();
  options.persistSettings = false;
  engine::Engine engine(options);
  engine.AddSubsystem<AssetStore>(assets.path());
  engine.AddSubsystem<EventSystem>();
  LevelWatcher& watcher = engine.AddSubsystem<LevelWatcher>();
  ASSERT_EQ(RegisterGameScene(engine, "scenes/Game", false), 0);
  engine.LoadSceneNow(0);
  const float pollFrame = static_cast<float>(LevelWatcher::kPollSeconds) + 0.01f;
  engine.Step(pollFrame);
  ASSERT_EQ(watcher.watched(), "levels/Level01");

  LogCapture log;  // cleared as it goes; an error line stops the loop
  long long heapBefore = 0;
  size_t templateObjects = 0;
  for (int i = 1; i <= kWarmUp + kReloads; ++i) {
    std::ofstream(level, std::ios::binary | std::ios::trunc) << (i % 2 ? edited : original);
    engine.Step(pollFrame);  // the look takes the edit; the frame's end loads the scene again
    if (watcher.reloads() != i || !log.Texts(LogLevel::Error).empty()) {
      ADD_FAILURE() << "edit " << i << ": " << watcher.reloads() << " reloads, error \"" << watcher.error()
                    << "\"";
      break;
    }
    log.Clear();
    if (i == kWarmUp) {
      heapBefore = HeapInUse();
      templateObjects = Assets().templates().objectCount();
    }
  }
  EXPECT_EQ(Assets().templates().objectCount(), templateObjects)
      << "the replaced trees of the level are gone";
  const long long growth = HeapInUse() - heapBefore;
  std::printf("soak: --watch, %d reloads after %d: the heap grew by %lld bytes\n", kReloads, kWarmUp, growth);
  EXPECT_LT(growth, kAllowedGrowth);
}

// The banner's box is as tall as its message wraps: at a phone's width a level check's message
// takes more lines than on a wide screen, and the box grows with them.
TEST_F(LevelWatcherTest, TheBannerGrowsWithItsWrappedMessage) {
  struct Case {
    std::string_view text;
    size_t perLine, lines;
  };
  for (const Case& c : {Case{"", 10, 1}, Case{"short", 10, 1}, Case{"one two three", 7, 2}, Case{"one two three", 13, 1},
                        Case{"abcdefghijklmnopqrstuvwxyz", 10, 3}, Case{"a\nb\n\nc", 10, 4}, Case{"tail   ", 4, 1},
                        Case{"one two", 0, 6}})
    EXPECT_EQ(LevelWatcher::WrappedLines(c.text, c.perLine), c.lines) << c.text << " in " << c.perLine;

  ExpectErrorLines();
  Edit(WithPassengers("\"many\""));
  ASSERT_FALSE(watcher_->error().empty());
  const auto bannerHeight = [&](int width) {
    engine::Screen::SetSize(width, 1920);
    Frames(1);
    for (const engine::GuiDrawCommand& d : engine::Gui::drawList())
      if (d.text == watcher_->error()) return d.rect.height;
    ADD_FAILURE() << "no banner at " << width;
    return 0.f;
  };
  const float wide = bannerHeight(1080), narrow = bannerHeight(360);
  EXPECT_GT(narrow, wide);
  engine::Screen::SetSize(1080, 1920);
}

}  // namespace
}  // namespace gamedebugtest
