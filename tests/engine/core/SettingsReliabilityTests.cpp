// Stored settings never lose a value to one bad value, one bad entry in the file, or a data folder
// that cannot be written.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>

#include "engine/core/Files.h"
#include "engine/core/Settings.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

namespace fs = std::filesystem;
using SettingsReliabilityTest = testsupport::EngineTest;

bool AnyContains(const std::vector<std::string>& lines, const std::string& text) {
  for (const std::string& line : lines)
    if (line.find(text) != std::string::npos) return true;
  return false;
}

TEST_F(SettingsReliabilityTest, NonFiniteFloatIsRefusedAndEveryKeySurvivesARestart) {
  ExpectErrorLines();
  Settings& s = Settings::Stored();
  s.SetInt("Level", 7);
  s.SetFloat("Volume", 0.5f);
  Frames(1);
  for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                    -std::numeric_limits<float>::infinity()}) {
    SCOPED_TRACE(bad);
    log_.Clear();
    s.SetFloat("Volume", bad);
    s.SetFloat("Fresh", bad);
    const auto errors = log_.Texts(LogLevel::Error);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("\"Volume\""), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("\"Fresh\""), std::string::npos) << errors[1];
    EXPECT_EQ(s.GetFloat("Volume"), 0.5f);
    EXPECT_FALSE(s.HasKey("Fresh"));
    Frames(1);
  }
  log_.Clear();
  RestartEngine();
  EXPECT_EQ(Settings::Stored().GetInt("Level"), 7);
  EXPECT_EQ(Settings::Stored().GetFloat("Volume"), 0.5f);
  EXPECT_EQ(log_.Count(), 0u);
}

// Each entry of the file is read on its own: a bad one is dropped with a line naming its key, the
// others load, the file as it was is kept aside, and the next save writes the good keys.
TEST_F(SettingsReliabilityTest, OneBadEntryInTheFileCostsOnlyThatKey) {
  engine_.reset();
  const std::string text = R"({"version": 1, "values": {
      "Level": {"type": "int", "value": 7},
      "Volume": {"type": "float", "value": null},
      "Huge": {"type": "int", "value": 1e300},
      "Fraction": {"type": "int", "value": 2.9},
      "Below": {"type": "int", "value": -2147483649},
      "Wide": {"type": "float", "value": 1e300},
      "Colour": {"type": "colour", "value": 1},
      "Word": {"type": "string", "value": 5},
      "Bare": 3,
      "Whole": {"type": "int", "value": 3.0},
      "Name": {"type": "string", "value": "Ada"},
      "Gain": {"type": "float", "value": 0.25}}})";
  files::WriteAtomically(data_.path() / "settings.json", text);
  StartEngine();
  Settings& s = Settings::Stored();
  EXPECT_EQ(s.GetInt("Level"), 7);
  EXPECT_EQ(s.GetInt("Whole"), 3);
  EXPECT_EQ(s.GetString("Name"), "Ada");
  EXPECT_EQ(s.GetFloat("Gain"), 0.25f);
  const auto warnings = log_.Texts(LogLevel::Warning);
  for (const char* key : {"Volume", "Huge", "Fraction", "Below", "Wide", "Colour", "Word", "Bare"}) {
    SCOPED_TRACE(key);
    EXPECT_FALSE(s.HasKey(key));
    EXPECT_TRUE(AnyContains(warnings, std::string("\"") + key + "\"")) << testing::PrintToString(warnings);
  }
  EXPECT_EQ(warnings.size(), 8u) << testing::PrintToString(warnings);
  EXPECT_EQ(log_.Texts(LogLevel::Error).size(), 0u);
  EXPECT_EQ(files::ReadAll(data_.path() / "settings.json.corrupt"), text);

  log_.Clear();
  RestartEngine();  // the good keys went back to disk at shutdown
  EXPECT_EQ(Settings::Stored().GetInt("Level"), 7);
  EXPECT_EQ(Settings::Stored().GetString("Name"), "Ada");
  EXPECT_EQ(log_.Count(), 0u);
}

TEST_F(SettingsReliabilityTest, TextThatIsNotUtf8IsRefusedAndTheFileKeepsSaving) {
  ExpectErrorLines();
  Settings& s = Settings::Stored();
  s.SetString("Name", "Ada");
  const std::string bad[] = {"\xff", "ab\xc3", "\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\x80z"};
  for (const std::string& value : bad) {
    SCOPED_TRACE(testing::PrintToString(value));
    log_.Clear();
    s.SetString("Name", value);
    s.SetInt(value, 1);  // a key must be text too
    const auto errors = log_.Texts(LogLevel::Error);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("\"Name\""), std::string::npos) << errors[0];
    EXPECT_EQ(s.GetString("Name"), "Ada");
    EXPECT_FALSE(s.HasKey(value));
  }
  s.SetString("Name", "Zoë \xe2\x82\xac \xf0\x9f\x98\x80");  // two-, three- and four-byte forms
  log_.Clear();
  for (int i = 0; i < 5; ++i) {
    s.SetInt("Level", i);
    Frames(1);
  }
  EXPECT_EQ(log_.Count(), 0u) << "every later save goes through";
  EXPECT_FALSE(s.dirty());
  RestartEngine();
  EXPECT_EQ(Settings::Stored().GetInt("Level"), 4);
  EXPECT_EQ(Settings::Stored().GetString("Name"), "Zoë \xe2\x82\xac \xf0\x9f\x98\x80");
}

// A data folder that cannot be made is reported once; the run goes on with settings in memory.
TEST_F(SettingsReliabilityTest, UnwritableDataFolderIsReportedOnceAndSettingsStayInMemory) {
  ExpectErrorLines();
  engine_.reset();
  const fs::path notAFolder = data_.path() / "plain-file";
  files::WriteAtomically(notAFolder, "x");
  log_.Clear();
  {
    EngineOptions options;
    options.dataFolder = notAFolder;
    Engine run(options);
    Settings::Stored().SetInt("Level", 3);
    for (int i = 0; i < 120; ++i) {
      Settings::Stored().SetInt("Frame", i);
      run.Step(1.f / 60.f);
    }
    Settings::Stored().Save();
    EXPECT_EQ(Settings::Stored().GetInt("Level"), 3);
    EXPECT_EQ(Settings::Stored().GetInt("Frame"), 119);
  }
  const auto errors = log_.Texts(LogLevel::Error);
  const auto warnings = log_.Texts(LogLevel::Warning);
  EXPECT_EQ(errors.size(), 1u) << testing::PrintToString(errors);
  ASSERT_EQ(warnings.size(), 1u) << testing::PrintToString(warnings);
  EXPECT_NE(warnings[0].find("memory"), std::string::npos) << warnings[0];
  StartEngine();
}

// A write that keeps failing (a full disk) is one error line, not one per frame; the first write
// that goes through again says so and puts the latest values on disk.
TEST_F(SettingsReliabilityTest, RepeatedWriteFailuresAreReportedOnce) {
  ExpectErrorLines();
  bool failing = true;
  files::testing::SetWriteHook([&failing](std::string_view stage) {
    if (failing && stage == "temp-written") throw std::runtime_error("disk full");
  });
  for (int i = 0; i < 30; ++i) {
    Settings::Stored().SetInt("Level", i);
    Frames(1);
  }
  EXPECT_EQ(log_.Texts(LogLevel::Error).size(), 1u);
  EXPECT_TRUE(Settings::Stored().dirty());
  failing = false;
  Settings::Stored().SetInt("Level", 30);
  Frames(1);
  files::testing::SetWriteHook({});
  EXPECT_FALSE(Settings::Stored().dirty());
  EXPECT_EQ(log_.Texts(LogLevel::Error).size(), 1u);
  EXPECT_EQ(log_.Texts(LogLevel::Info).size(), 1u);
  Settings reread(data_.path() / "settings.json");
  EXPECT_EQ(reread.GetInt("Level"), 30);
}

}  // namespace
