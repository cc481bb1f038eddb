// --watch: an edit of the level file being played rebuilds the level; a broken edit is reported
// (log and screen) and play goes on with the level as it was.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/gui/Gui.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelManager.h"
#include "game/hall/Section.h"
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

}  // namespace
}  // namespace gamedebugtest
