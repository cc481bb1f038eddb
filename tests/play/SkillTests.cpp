// The autopilot's player model on the real scene, levels and presets (assets/skills.json): runs are
// reproducible and replayable, skill shows in the results, the reactions measured from outside are
// the data file's, and a broken preset file is refused naming the field.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/FloatingJoystick.h"
#include "game/GameTypes.h"
#include "play/HeadlessPlay.h"
#include "play/Recording.h"
#include "play/SkillModel.h"
#include "game/characters/Human.h"
#include "game/flow/GameManager.h"
#include "game/hall/Element.h"
#include "support/EngineFixture.h"

namespace {

constexpr float kFrame = 1.f / 30.f;

class SkillTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    RegisterGameTypes();
    std::string error;
    ASSERT_TRUE(ReadSkillPresets(std::filesystem::path(BELTWAY_ASSETS_DIR) / kSkillFile, presets_, error))
        << error;
  }
  const SkillPreset& Preset(const char* name) {
    const SkillPreset* p = FindSkillPreset(presets_, name);
    EXPECT_NE(p, nullptr) << name;
    return p ? *p : presets_.front();
  }
  PlayOptions Play(int level, uint32_t seed, const SkillPreset* preset, int count = 1) {
    PlayOptions options;
    options.assetsFolder = BELTWAY_ASSETS_DIR;
    options.seed = seed;
    options.firstLevel = level;
    options.levelCount = count;
    options.frameTime = kFrame;
    if (preset) options.skill = *preset;
    return options;
  }
  std::vector<SkillPreset> presets_;
};

TEST_F(SkillTest, TheShippedFileHoldsTheThreePresetsAndExpertIsFlawless) {
  std::vector<std::string> names;
  for (const SkillPreset& p : presets_) names.push_back(p.name);
  EXPECT_EQ(names, (std::vector<std::string>{"novice", "casual", "expert"}));
  const SkillPreset& expert = Preset("expert");
  EXPECT_EQ(expert.reactionSeconds + expert.choiceSeconds + expert.aimNoiseDegrees + expert.aimDriftDegrees +
                expert.wrongChoiceChance + expert.lateTurnChance + expert.lapsesPerMinute,
            0.0);
}

TEST_F(SkillTest, OneSeedAndPresetGiveOneRunAndExpertIsTodaysAutopilot) {
  const PlayResult flawless = PlayHeadless(Play(4, 3, nullptr));
  ASSERT_EQ(flawless.error, "");
  std::map<std::string, uint64_t> hashes;
  for (const SkillPreset& preset : presets_) {
    const PlayResult first = PlayHeadless(Play(4, 3, &preset));
    const PlayResult second = PlayHeadless(Play(4, 3, &preset));
    ASSERT_EQ(first.error, "") << preset.name;
    EXPECT_EQ(first.finalHash, second.finalHash) << preset.name;
    EXPECT_EQ(FormatLevelLine(first.levels.at(0)), FormatLevelLine(second.levels.at(0))) << preset.name;
    hashes[preset.name] = first.finalHash;
  }
  EXPECT_EQ(hashes["expert"], flawless.finalHash);
  // Also on the busiest level, where every rule of the autopilot comes into play.
  EXPECT_EQ(PlayHeadless(Play(12, 2, &Preset("expert"))).finalHash, PlayHeadless(Play(12, 2, nullptr)).finalHash);
  EXPECT_NE(hashes["casual"], flawless.finalHash);
  EXPECT_NE(hashes["novice"], hashes["casual"]);
  // The model's own generator is seeded from the run's seed: another seed plays otherwise.
  EXPECT_NE(PlayHeadless(Play(4, 4, &Preset("casual"))).finalHash, hashes["casual"]);
}

TEST_F(SkillTest, ARecordedCasualRunReplaysToTheSameLinesAndHash) {
  const std::filesystem::path file = data_.path() / "casual.jsonl";
  PlayOptions record = Play(2, 5, &Preset("casual"), 2);
  record.recordTo = file;
  const PlayResult recorded = PlayHeadless(record);
  ASSERT_EQ(recorded.error, "");
  ASSERT_FALSE(recorded.levels.empty());

  Recording recording;
  std::string error;
  ASSERT_TRUE(ReadRecording(file, recording, error)) << error;
  ASSERT_TRUE(recording.header.skill.has_value());
  EXPECT_EQ(recording.header.skill->name, "casual");
  EXPECT_EQ(recording.header.skill->choiceSeconds, Preset("casual").choiceSeconds);

  PlayOptions replay = Play(1, 99, nullptr);
  replay.replay = &recording;
  const PlayResult replayed = PlayHeadless(replay);
  ASSERT_EQ(replayed.error, "");
  EXPECT_EQ(replayed.finalHash, recorded.finalHash);
  ASSERT_EQ(replayed.levels.size(), recorded.levels.size());
  for (size_t i = 0; i < recorded.levels.size(); ++i)
    EXPECT_EQ(FormatLevelLine(replayed.levels[i]), FormatLevelLine(recorded.levels[i]));
}

TEST_F(SkillTest, NoviceLosesMoreBagsThanExpertOnTheLastLevel) {
  int lost[2] = {0, 0};
  const SkillPreset* players[2] = {&Preset("novice"), &Preset("expert")};
  for (uint32_t seed = 1; seed <= 3; ++seed)
    for (int who = 0; who < 2; ++who) {
      const PlayResult r = PlayHeadless(Play(12, seed, players[who]));
      ASSERT_EQ(r.error, "");
      lost[who] += r.levels.at(0).lost;
    }
  EXPECT_GT(lost[0], lost[1]) << "novice lost " << lost[0] << " bags, expert " << lost[1];
}

// Reactions measured from outside, through the joystick's values as the carrier reads them: the
// thumb at rest, then something new, then the first frame the joystick is pushed. The push reaches
// the joystick one frame after the autopilot decides (input is read at the start of a frame), so
// that frame is taken off.
//   choice: the stack empty and no bag free in the hall, a bag appears
//   simple: standing in a pad, a bag is handed over; the carrier leaves once it has seen the last
//           bag it had for that pad go (each hand-over starts the clock again)
TEST_F(SkillTest, MeasuredReactionDelaysMatchTheDataFileWithinOneFrame) {
  for (const SkillPreset& preset : presets_) {
    SCOPED_TRACE(preset.name);
    std::vector<double> choice, simple;
    // The busy levels: stacks of several bags of a colour, so that even the flawless player stands
    // in a pad while it hands them over.
    for (int level = 9; level <= 12; ++level) {
      PlayOptions options = Play(level, 1, &preset);
      double since = -1.0;
      std::vector<double>* kind = nullptr;
      int lastFree = 0, lastCarried = 0;
      bool wasAtRest = false;
      options.onFrame = [&] {
        const GameManager* hub = engine::FindObjectOfType<GameManager>();
        const engine::FloatingJoystick* stick = engine::FindObjectOfType<engine::FloatingJoystick>();
        if (!hub || !stick || !hub->human || hub->levelEnded()) {
          kind = nullptr;
          return;
        }
        const double now = engine::Time::timeAsDouble();
        const bool atRest = stick->Horizontal() == 0.f && stick->Vertical() == 0.f;
        const int free = static_cast<int>(hub->activeElements.size());
        const int carried = static_cast<int>(hub->human->elements.size());
        if (kind && !atRest) {
          kind->push_back(now - kFrame - since);
          kind = nullptr;
        } else if (wasAtRest && atRest) {
          if (!kind && lastFree == 0 && free == 1 && carried == 0) {
            kind = &choice;
            since = now;
          } else if ((!kind || kind == &simple) && carried < lastCarried) {
            kind = &simple;  // each hand-over starts the clock again: the last one counts
            since = now;
          }
        }
        wasAtRest = atRest;
        lastFree = free;
        lastCarried = carried;
      };
      ASSERT_EQ(PlayHeadless(options).error, "");
    }
    for (auto [measured, want, what] : {std::tuple{&choice, preset.choiceSeconds, "choice"},
                                        std::tuple{&simple, preset.reactionSeconds, "simple"}}) {
      ASSERT_GE(measured->size(), 3u) << what;
      std::sort(measured->begin(), measured->end());
      const double median = (*measured)[measured->size() / 2];
      EXPECT_NEAR(median, want, kFrame) << what << " reaction over " << measured->size() << " events";
    }
  }
}

// Broken preset files: one line naming the file, the preset and the field.
TEST_F(SkillTest, ABrokenPresetFileIsRefusedNamingTheField) {
  const std::string good = R"("reactionSeconds": 0.25, "choiceSeconds": 0.5, "aimNoiseDegrees": 10,
      "aimNoiseSeconds": 0.2, "aimDriftDegrees": 5, "aimDriftSeconds": 3, "planSeconds": 4,
      "wrongChoiceChance": 0.1, "lateTurnChance": 0.1, "lateTurnSeconds": 1, "lapsesPerMinute": 2, "lapseSeconds": 1)";
  auto file = [&](const std::string& presets) {
    return R"({"format": "beltway-skills", "version": 1, "presets": [)" + presets + "]}";
  };
  // The good preset "a" with one field's value replaced (or, with no value, the field left out).
  auto with = [&](const std::string& field, const std::string& value) {
    std::string fields = good;
    const size_t at = fields.find("\"" + field + "\"");
    const size_t end = fields.find_first_of(",", at);
    if (value.empty())
      fields.erase(at, end == std::string::npos ? std::string::npos : end + 1 - at);
    else
      fields.replace(at, (end == std::string::npos ? fields.size() : end) - at,
                     "\"" + field + "\": " + value);
    return R"({"name": "a", )" + fields + "}";
  };
  struct Case {
    std::string text, error;
  };
  const std::vector<Case> cases = {
      {file(with("lapseSeconds", "1")), ""},
      {file(R"({"name": "a", "about": "a note", )" + good + "}"), ""},
      {file(with("reactionSeconds", "")),
       R"(presets[0] preset "a": "reactionSeconds" is missing (seconds, in [0, 5]))"},
      {file(with("wrongChoiceChance", "1.5")),
       R"(presets[0] preset "a": "wrongChoiceChance" is 1.5, not a chance in [0, 1])"},
      {file(with("lapsesPerMinute", "-1")),
       R"(presets[0] preset "a": "lapsesPerMinute" is -1, not lapses a minute in [0, 60])"},
      {file(with("aimNoiseSeconds", "0")),
       R"(presets[0] preset "a": "aimNoiseSeconds" is 0, not seconds in (0, 60])"},
      {file(with("planSeconds", "\"long\"")),
       R"(presets[0] preset "a": "planSeconds" is "long", not seconds in (0, 1000])"},
      {file(R"({"name": "a", "reactonSeconds": 1, )" + good + "}"),
       R"(presets[0] preset "a": unknown field "reactonSeconds")"},
      {file(with("lapseSeconds", "1") + ", " + with("lapseSeconds", "1")),
       R"(presets[1] preset "a": "name" is taken already)"},
      {file(R"({"name": "Big Name", )" + good + "}"),
       R"(presets[0] "name" is "Big Name", not a name of lower-case letters, digits, '-' and '_')"},
      {file(""), R"("presets" is not a list of at least one preset)"},
      {R"({"format": "beltway-skills", "version": 2, "presets": []})", R"("version" is 2, not 1)"},
      {R"({"presets": []})", R"(not a skill preset file (no "format": "beltway-skills"))"},
      {"{", "parse error"},
  };
  const std::filesystem::path path = data_.path() / "skills.json";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::ofstream(path, std::ios::trunc) << c.text;
    std::vector<SkillPreset> presets;
    std::string error;
    const bool read = ReadSkillPresets(path, presets, error);
    if (c.error.empty()) {
      EXPECT_TRUE(read) << error;
      ASSERT_EQ(presets.size(), 1u);
      EXPECT_EQ(presets[0].name, "a");
      continue;
    }
    EXPECT_FALSE(read);
    EXPECT_TRUE(presets.empty());
    EXPECT_EQ(error.rfind(path.string() + ": ", 0), 0u) << error;
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
}

}  // namespace
