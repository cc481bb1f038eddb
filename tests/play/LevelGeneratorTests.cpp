// The level generator on a copy of the real assets: what it writes reads like the hand-written
// levels, sits in the scene's list in order, and meets the curve (the level check passes, the
// winner wins every seed, standing still loses, the target preset within the band); a broken curve
// file is refused naming the file and the field.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "game/GameTypes.h"
#include "play/HeadlessPlay.h"
#include "play/LevelCurve.h"
#include "play/LevelGenerator.h"
#include "play/SkillModel.h"
#include "support/EngineFixture.h"

namespace {

using beltway::GeneratedLevel;
using beltway::GeneratorSettings;
using beltway::WinRate;

// Both the generator's settings and the games replayed against its levels use this step, so the
// win rates compared are measured under the same conditions.
constexpr float kFrame = 1.f / 30.f;

// Reads in binary so that comparisons are byte for byte. A file that can't be opened yields an
// empty string, which shows up later as a failed parse or comparison.
std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
// The temporary stream is closed at the end of the statement, so the text is on disk before the
// caller reads it back. Truncating lets one test reuse the same file name.
void WriteFile(const std::filesystem::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

class LevelGeneratorTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    RegisterGameTypes();
    std::string error;
    ASSERT_TRUE(ReadSkillPresets(std::filesystem::path(BELTWAY_ASSETS_DIR) / kSkillFile, presets_, error)) << error;
  }
  // Uses EXPECT because a function that returns a value can't use ASSERT; an unknown name fails
  // the test and carries on with the first preset. The reference points into presets_, which must
  // not change while a caller holds its address.
  const SkillPreset& Preset(const char* name) {
    const SkillPreset* p = FindSkillPreset(presets_, name);
    EXPECT_NE(p, nullptr) << name;
    return p ? *p : presets_.front();
  }
  std::vector<SkillPreset> presets_;
};

// No two shipped levels ask the same of a player (the same pause, belt and sections' places and
// counts, in whatever colours): a level further on is never one played already.
TEST_F(LevelGeneratorTest, NoTwoShippedLevelsAskTheSame) {
  std::string error;
  const std::vector<std::string> listed = AuthoredLevels(BELTWAY_ASSETS_DIR, error);
  // Twelve hand-written levels and at least one more. It also keeps the pair loop below from
  // passing on an empty list.
  ASSERT_GE(listed.size(), 13u) << error;
  std::vector<beltway::LevelTuning> tunings;
  for (const std::string& asset : listed) {
    engine::Json file;
    ASSERT_TRUE(engine::ParseJson(ReadFile(std::filesystem::path(BELTWAY_ASSETS_DIR) / (asset + ".json")), file, error))
        << asset << ": " << error;
    // Pushed in the order of the list, so tunings[i] belongs to listed[i] in the failure message.
    tunings.push_back(beltway::TuningOfFile(file));
    ASSERT_FALSE(tunings.back().sections.empty()) << asset;
  }
  // Starting j at i + 1 compares each pair once and no level with itself: 13 levels make 78 pairs.
  for (size_t i = 0; i < tunings.size(); ++i)
    for (size_t j = i + 1; j < tunings.size(); ++j)
      EXPECT_FALSE(beltway::SameDemands(tunings[i], tunings[j])) << listed[i] << " asks what " << listed[j] << " asks";
}

TEST_F(LevelGeneratorTest, TheLevelFileLayoutIsTheHandWrittenOnes) {
  for (int level = 1; level <= 12; ++level) {
    const std::string text =
        ReadFile(std::filesystem::path(BELTWAY_ASSETS_DIR) / (beltway::LevelAssetName(level) + ".json"));
    engine::Json file;
    std::string error;
    ASSERT_TRUE(engine::ParseJson(text, file, error)) << error;
    // Parsing and formatting must give back the exact bytes, so a change to the formatter's
    // spacing, field order or number style fails here.
    EXPECT_EQ(beltway::FormatLevelFile(file), text) << beltway::LevelAssetName(level);
  }
}

TEST_F(LevelGeneratorTest, TwoLevelsMeetTheirCurve) {
  const std::filesystem::path assets = data_.path() / "assets";
  // The generator writes level files and edits the scene's list, so it works on a copy and the
  // real assets stay as they are.
  std::filesystem::copy(BELTWAY_ASSETS_DIR, assets, std::filesystem::copy_options::recursive);
  const std::string sceneBefore = ReadFile(assets / "scenes/Game.json");
  std::string error;
  const std::vector<std::string> authored = AuthoredLevels(assets, error);
  ASSERT_FALSE(authored.empty()) << error;
  // Numbering continues after the listed levels: with 30 listed, the curve asks for levels 31 and
  // 32.
  const int first = static_cast<int>(authored.size()) + 1;

  // Four seeds: every game is a quarter of the rate, so the band of 5 points asks for the target itself.
  WriteFile(data_.path() / "curve.json", R"({
  "format": "beltway-curve", "version": 1, "preset": "casual", "seeds": 4, "maxRise": 1,
  "levels": [
    {"level": )" + std::to_string(first) + R"(, "winRate": 1, "colours": [3, 4], "passengerCount": [6, 7]},
    {"level": )" + std::to_string(first + 1) + R"(, "winRate": 0.75, "colours": [4, 4], "passengerCount": [7, 9]}
  ]
})");
  GeneratorSettings settings;
  ASSERT_TRUE(ReadLevelCurve(data_.path() / "curve.json", settings.curve, error)) << error;
  settings.assetsFolder = assets;
  settings.preset = Preset("casual");
  settings.mustWin = Preset("expert");
  settings.first = first;
  settings.last = first + 1;
  settings.jobs = 3;
  settings.frameTime = kFrame;
  std::vector<GeneratedLevel> made;
  ASSERT_TRUE(GenerateLevels(settings, made, error)) << error;
  ASSERT_EQ(made.size(), 2u);

  // Listed in order after the authored ones, every one passing the start-up level check, and the
  // scene's text otherwise as it was.
  const std::vector<std::string> listed = AuthoredLevels(assets, error);
  ASSERT_EQ(listed.size(), authored.size() + 2) << error;
  std::string scene = ReadFile(assets / "scenes/Game.json");
  for (int i = 0; i < 2; ++i) {
    const std::string asset = beltway::LevelAssetName(first + i);
    EXPECT_EQ(listed[authored.size() + static_cast<size_t>(i)], asset);
    // The match begins at the comma before the entry, so cutting it out leaves valid text with no
    // stray comma. An entry laid out differently isn't matched, stays in the text and fails the
    // comparison below.
    const std::regex entry(",\n *\\{\n *\"asset\": \"" + asset + "\",\n *\"component\": \"LevelObject\"\n *\\}");
    scene = std::regex_replace(scene, entry, "");
  }
  EXPECT_EQ(scene, sceneBefore);

  for (const GeneratedLevel& level : made) {
    SCOPED_TRACE(level.asset);
    const std::string text = ReadFile(assets / (level.asset + ".json"));
    engine::Json file;
    ASSERT_TRUE(engine::ParseJson(text, file, error)) << error;
    EXPECT_EQ(beltway::FormatLevelFile(file), text) << "the hand-written layout";
    // Four digits after the point count as noise: 0.125 passes, 0.30000001 doesn't.
    EXPECT_FALSE(std::regex_search(text, std::regex("[0-9]\\.[0-9]{4}"))) << "no noise digits:\n" << text;
    const CurveLevel& c = *settings.curve.Find(level.level);

    // The games are played again from the files on disk, independently of what the generator
    // reported.
    WinRate casual, expert, still;
    std::vector<LevelResult> stillGames;
    ASSERT_TRUE(beltway::PlayLevelGames(assets, level.level, &Preset("casual"), 4, 3, kFrame, casual, error)) << error;
    ASSERT_TRUE(beltway::PlayLevelGames(assets, level.level, &Preset("expert"), 4, 3, kFrame, expert, error)) << error;
    ASSERT_TRUE(beltway::PlayLevelGames(assets, level.level, nullptr, 3, 3, kFrame, still, error, &stillGames)) << error;
    // For the target of 0.75, three wins of four match exactly, while two or four wins are 0.25
    // off and fail. The 1e-9 absorbs rounding.
    EXPECT_NEAR(casual.rate(), c.winRate, settings.curve.band + 1e-9);
    EXPECT_EQ(expert.wins, 4);
    // A game that merely ran out of time doesn't count as a loss here.
    for (const LevelResult& g : stillGames) EXPECT_TRUE(!g.won && !g.timedOut) << FormatLevelLine(g);
  }
}

TEST_F(LevelGeneratorTest, ABrokenCurveIsRefusedNamingTheField) {
  const std::string good = R"({"format": "beltway-curve", "version": 1, "preset": "casual",
  "levels": [{"level": 13, "winRate": 0.9, "colours": [4, 4], "passengerCount": [8, 9]}]})";
  // Each case makes one replacement in the good text; an empty `to` deletes. `line` is a regular
  // expression, hence the escaped brackets and dots.
  struct Case {
    const char* from;
    const char* to;
    const char* line;
  };
  const Case cases[] = {
      {"\"preset\": \"casual\",", "", "preset: is missing"},
      {"\"winRate\": 0.9", "\"winRate\": 1.5", "levels\\[0\\]\\.winRate: 1\\.5 is not a win rate in \\[0, 1\\]"},
      {"\"winRate\": 0.9", "\"winRate\": -0.1", "levels\\[0\\]\\.winRate: -0\\.1 is not a win rate in \\[0, 1\\]"},
      {"\"winRate\": 0.9, ", "", "levels\\[0\\]\\.winRate: is missing"},
      {"[8, 9]", "[9, 8]", "levels\\[0\\]\\.passengerCount: \\[9, 8\\] is not \\[least, most\\]"},
      {"[4, 4]", "[4, 5]", "levels\\[0\\]\\.colours: \\[4, 5\\] is not \\[least, most\\] of whole numbers in \\[1, 4\\]"},
      {"\"version\": 1", "\"version\": 2", "version: 2, not 1"},
      {"\"level\": 13,", "\"level\": 13, \"speed\": 1,", "levels\\[0\\]\\.speed: unknown field"},
      {"]}", "", "parse error"},
  };
  for (const Case& c : cases) {
    std::string text = good;
    // `from` must occur in the good text, since replace throws on a position that wasn't found.
    // Only the first occurrence changes: for "]}" that is the one after "[8, 9", which leaves the
    // levels array and the outer object unclosed.
    text.replace(text.find(c.from), std::string(c.from).size(), c.to);
    const std::filesystem::path file = data_.path() / "curve.json";
    WriteFile(file, text);
    LevelCurve curve;
    std::string error;
    EXPECT_FALSE(ReadLevelCurve(file, curve, error)) << c.line;
    // Anchored at the start, so the message must open with the file's path before it names the
    // field.
    EXPECT_TRUE(std::regex_search(error, std::regex("^" + file.string() + ": .*" + c.line))) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
  LevelCurve curve;
  std::string error;
  // The unaltered text must be accepted, which shows that the refusals above come from the
  // replacements.
  WriteFile(data_.path() / "curve.json", good);
  EXPECT_TRUE(ReadLevelCurve(data_.path() / "curve.json", curve, error)) << error;
}

}  // namespace
