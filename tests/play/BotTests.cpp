// The autopilot on the real scene and levels: it wins every authored level, headless runs are
// deterministic step by step, and a recording replays to the same hash unless its level changed.

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "engine/data/AssetStore.h"
#include "engine/data/SceneFile.h"
#include "engine/ui/EventSystem.h"
#include "game/GameTypes.h"
#include "play/Autopilot.h"
#include "game/flow/GameManager.h"
#include "play/HeadlessPlay.h"
#include "play/Recording.h"
#include "game/characters/Human.h"
#include "support/EngineFixture.h"

namespace {

// The autopilot stays sound at 30 frames a second, which halves the tests' run time.
constexpr float kFrame = 1.f / 30.f;
// The levels the scene lists; TheRangeCoversEveryAuthoredLevel keeps the two in step. The
// hand-written ones come first; the generated ones after them were made, and are won by the
// flawless player on every seed, at the game's 60 frames a second: at 30 its steering is coarser
// than the hardest of them allow.
constexpr int kAuthoredLevels = 30;
constexpr int kHandWrittenLevels = 12;
constexpr float kGameFrame = 1.f / 60.f;

class BotTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    RegisterGameTypes();
  }
  static PlayOptions Play(int level, uint32_t seed, int count = 1) {
    PlayOptions options;
    options.assetsFolder = BELTWAY_ASSETS_DIR;
    options.seed = seed;
    options.firstLevel = level;
    options.levelCount = count;
    options.frameTime = kFrame;
    return options;
  }
  static std::vector<uint64_t> Steps(PlayOptions& options, PlayResult& result) {
    std::vector<uint64_t> hashes;
    options.onStep = [&](uint64_t step, uint64_t hash) {
      EXPECT_EQ(step, hashes.size() + 1);
      hashes.push_back(hash);
    };
    result = PlayHeadless(options);
    return hashes;
  }
};

class EveryLevel : public BotTest, public ::testing::WithParamInterface<int> {};

TEST_P(EveryLevel, IsWonWithSeedsOneToFive) {
  for (uint32_t seed = 1; seed <= 5; ++seed) {
    PlayOptions options = Play(GetParam(), seed);
    if (GetParam() > kHandWrittenLevels) options.frameTime = kGameFrame;
    const PlayResult r = PlayHeadless(options);
    ASSERT_EQ(r.error, "") << "seed " << seed;
    ASSERT_EQ(r.levels.size(), 1u) << "seed " << seed;
    const LevelResult& l = r.levels.front();
    EXPECT_TRUE(l.won) << "seed " << seed << ": " << FormatLevelLine(l);
    EXPECT_EQ(l.level, GetParam());
    EXPECT_GT(l.delivered, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(AuthoredLevels, EveryLevel, ::testing::Range(1, kAuthoredLevels + 1));

TEST_F(BotTest, TheRangeCoversEveryAuthoredLevel) {
  std::string error;
  EXPECT_EQ(AuthoredLevels(BELTWAY_ASSETS_DIR, error).size(), static_cast<size_t>(kAuthoredLevels)) << error;
}

// The window adds the autopilot to a scene that is loaded already, as a player picks the phone up.
TEST_F(BotTest, AnAutopilotAddedAfterTheLoadPlaysTheLevelToItsWin) {
  engine().AddSubsystem<engine::AssetStore>(BELTWAY_ASSETS_DIR);
  engine().AddSubsystem<engine::EventSystem>();
  engine().LoadSceneNow(engine::RegisterSceneAsset(engine(), "scenes/Game"));
  engine().AddSubsystem<Autopilot>();
  const GameManager* hub = engine().scene().FindObjectOfType<GameManager>();
  ASSERT_NE(hub, nullptr);
  while (!hub->levelEnded() && engine::Time::time() < 120.f) engine().Step(kFrame);
  EXPECT_TRUE(hub->levelEnded() && hub->passengers.empty()) << "after " << engine::Time::time() << " s";
}

// The carrier's tuning is read from the scene as authored: a carrier that holds only a few bags
// or hands them over slowly is still played to the win on the busiest level.
TEST_F(BotTest, AnAutopilotPlaysACarrierTunedOtherwiseToItsWin) {
  struct Tuning {
    int elementLimit;
    float throwTime;
  };
  for (const Tuning tuning : {Tuning{2, 0.3f}, Tuning{20, 0.9f}}) {
    PlayOptions options = Play(kHandWrittenLevels, 1);
    options.onLevelLoaded = [&](int) {
      Human* carrier = engine::FindObjectOfType<Human>();
      ASSERT_NE(carrier, nullptr);
      carrier->elementLimit = tuning.elementLimit;
      carrier->throwTime = tuning.throwTime;
    };
    const PlayResult r = PlayHeadless(options);
    ASSERT_EQ(r.error, "");
    ASSERT_EQ(r.levels.size(), 1u);
    EXPECT_TRUE(r.levels.front().won) << "limit " << tuning.elementLimit << ", throw " << tuning.throwTime << ": "
                                      << FormatLevelLine(r.levels.front());
  }
}

TEST_F(BotTest, ThreeRunsOfOneLevelSeedAndInputsHashAlikeAtEveryStep) {
  std::vector<uint64_t> first;
  PlayResult firstResult;
  for (int run = 0; run < 3; ++run) {
    PlayOptions options = Play(4, 3);
    PlayResult result;
    const std::vector<uint64_t> hashes = Steps(options, result);
    ASSERT_EQ(result.error, "");
    ASSERT_GT(hashes.size(), 100u);
    if (run == 0) {
      first = hashes;
      firstResult = result;
      continue;
    }
    ASSERT_EQ(hashes.size(), first.size()) << "run " << run;
    for (size_t i = 0; i < hashes.size(); ++i) ASSERT_EQ(hashes[i], first[i]) << "run " << run << ", step " << i + 1;
    EXPECT_EQ(result.finalHash, firstResult.finalHash);
    EXPECT_EQ(FormatLevelLine(result.levels.at(0)), FormatLevelLine(firstResult.levels.at(0)));
  }
  // The hash sees the game: another seed deals the bags otherwise.
  EXPECT_NE(PlayHeadless(Play(4, 4)).finalHash, firstResult.finalHash);
}

TEST_F(BotTest, EveryLevelOfARunIsAnnouncedOnceAtItsLoadWithItsHubInPlace) {
  PlayOptions options = Play(3, 2, 2);
  std::vector<long long> seen;
  std::vector<int> hubs;
  options.onLevelLoaded = [&](long long level) {
    seen.push_back(level);
    const GameManager* hub = engine::FindObjectOfType<GameManager>();
    ASSERT_NE(hub, nullptr);
    EXPECT_FALSE(hub->passengers.empty()) << "level " << level << " is created at its load";
    EXPECT_FALSE(hub->levelEnded());
    hubs.push_back(hub->GetInstanceID());
  };
  const PlayResult result = PlayHeadless(options);
  ASSERT_EQ(result.error, "");
  EXPECT_EQ(seen, (std::vector<long long>{3, 4}));
  ASSERT_EQ(hubs.size(), 2u);
  EXPECT_NE(hubs[0], hubs[1]);
}

TEST_F(BotTest, ARunBeyondTheLevelBoundsIsRefusedBeforeItStarts) {
  const struct {
    int level, count;
  } cases[] = {{INT_MAX, INT_MAX}, {1, INT_MAX}, {RecordingHeader::kMaxLevel + 1, 1}, {0, 1}, {1, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.level) + " " + std::to_string(c.count));
    const PlayResult r = PlayHeadless(Play(c.level, 1, c.count));
    EXPECT_EQ(r.error, "the first level and the number of levels must be in [1, 100000]");
    EXPECT_EQ(r.frames, 0u);
  }
}

TEST_F(BotTest, ARecordingReplaysToTheSameHashThroughALevelChange) {
  const std::filesystem::path file = data_.path() / "run.jsonl";
  PlayOptions record = Play(2, 5, 2);  // two levels: the NextLevel press and the reload are in it
  record.recordTo = file;
  PlayResult recorded;
  const std::vector<uint64_t> recordedSteps = Steps(record, recorded);
  ASSERT_EQ(recorded.error, "");
  ASSERT_EQ(recorded.levels.size(), 2u);

  Recording recording;
  std::string error;
  ASSERT_TRUE(ReadRecording(file, recording, error)) << error;
  EXPECT_TRUE(recording.ended);
  EXPECT_EQ(recording.endHash, recorded.finalHash);
  EXPECT_EQ(recording.header.seed, 5u);
  EXPECT_EQ(recording.header.level, 2);

  PlayOptions replay = Play(1, 99);  // the recording's own seed and level win over these
  replay.replay = &recording;
  PlayResult replayed;
  const std::vector<uint64_t> replayedSteps = Steps(replay, replayed);
  ASSERT_EQ(replayed.error, "");
  EXPECT_EQ(replayed.finalHash, recorded.finalHash);
  EXPECT_EQ(replayedSteps, recordedSteps);
  ASSERT_EQ(replayed.levels.size(), 2u);
  for (size_t i = 0; i < 2; ++i) EXPECT_EQ(FormatLevelLine(replayed.levels[i]), FormatLevelLine(recorded.levels[i]));
}

TEST_F(BotTest, ARecordingOfAnotherLevelFileOrFormatIsRefused) {
  // A copy of the assets whose first level can be edited after the recording.
  const std::filesystem::path assets = data_.path() / "assets";
  std::filesystem::copy(BELTWAY_ASSETS_DIR, assets, std::filesystem::copy_options::recursive);
  const std::filesystem::path file = data_.path() / "run.jsonl";
  PlayOptions record = Play(1, 2);
  record.assetsFolder = assets;
  record.recordTo = file;
  ASSERT_EQ(PlayHeadless(record).error, "");

  Recording recording;
  std::string error;
  ASSERT_TRUE(ReadRecording(file, recording, error)) << error;
  {
    std::ofstream edit(assets / "levels" / "Level01.json", std::ios::app);
    edit << "\n";  // one byte more: the same level to a reader, another file to the hash
  }
  PlayOptions replay = Play(1, 2);
  replay.assetsFolder = assets;
  replay.replay = &recording;
  const PlayResult refused = PlayHeadless(replay);
  EXPECT_NE(refused.error.find("levels/Level01.json has changed since the recording"), std::string::npos)
      << refused.error;
  EXPECT_TRUE(refused.levels.empty());
  EXPECT_EQ(refused.frames, 0u);

  // Another format version is refused when the file is read.
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  std::string lines = text.str();
  lines.replace(lines.find("\"version\":1"), 11, "\"version\":2");
  std::ofstream(file, std::ios::trunc) << lines;
  EXPECT_FALSE(ReadRecording(file, recording, error));
  EXPECT_NE(error.find("recording format version 2 is not the version 1"), std::string::npos) << error;
}

}  // namespace
