/*
 * Exercises the stored settings through a running engine: values go in through Settings::Stored(),
 * reach settings.json at the end of a frame, on Save or at shutdown, and are read back after a
 * restart. Other tests compare the file's exact text, feed it broken contents or make a write
 * fail. Tests that plant a file must stop the engine first and start it afterwards.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/core/Files.h"
#include "engine/core/Settings.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

namespace fs = std::filesystem;
using SettingsTest = testsupport::EngineTest;

TEST_F(SettingsTest, ValuesSurviveAnEngineRestart) {
  Settings& s = Settings::Stored();
  s.SetInt("Level", 4);
  s.SetFloat("Volume", 0.25f);
  s.SetString("Name", "Ada");
  Frames(1);  // written at the end of the frame
  RestartEngine();
  Settings& t = Settings::Stored();
  EXPECT_EQ(t.GetInt("Level"), 4);
  EXPECT_FLOAT_EQ(t.GetFloat("Volume"), 0.25f);
  EXPECT_EQ(t.GetString("Name"), "Ada");
  EXPECT_TRUE(t.HasKey("Level"));
}

// The file is written without the JSON library, so it is held to the library's own text of the
// same document: every kind, numbers at the edges of their forms, and text that needs escaping.
TEST_F(SettingsTest, FileTextIsTheJsonLibrarysIndentedDump) {
  const fs::path file = data_.path() / "settings.json";
  Settings& s = Settings::Stored();
  s.Save();
  EXPECT_EQ(files::ReadAll(file),
            nlohmann::json({{"version", 1}, {"values", nlohmann::json::object()}}).dump(2) + "\n");

  // The smallest int is written as a subtraction because 2147483648 does not fit in an int, so
  // negating it would not give an int constant.
  s.SetInt("Level", -2147483647 - 1);
  s.SetFloat("Tenth", 0.1f);
  s.SetFloat("Huge", 3e38f);
  s.SetFloat("Whole", 2.f);
  s.SetFloat("Tiny", -1e-7f);
  s.SetString("Quote \"\\", "tab\t nl\n bell\x07 \x1f del\x7f \u00e9\u4e2d");
  s.SetString("", "");
  s.Save();
  // nlohmann::json keeps object keys sorted, so the order of these assignments does not matter,
  // but the settings file must list its keys in that same order, the empty key first.
  nlohmann::json values;
  values["Level"] = {{"type", "int"}, {"value", -2147483647 - 1}};
  // The library widens the float to double, so the expected text is 0.10000000149011612 and not
  // 0.1.
  values["Tenth"] = {{"type", "float"}, {"value", 0.1f}};
  values["Huge"] = {{"type", "float"}, {"value", 3e38f}};
  values["Whole"] = {{"type", "float"}, {"value", 2.f}};
  values["Tiny"] = {{"type", "float"}, {"value", -1e-7f}};
  values["Quote \"\\"] = {{"type", "string"}, {"value", "tab\t nl\n bell\x07 \x1f del\x7f \u00e9\u4e2d"}};
  values[""] = {{"type", "string"}, {"value", ""}};
  EXPECT_EQ(files::ReadAll(file), nlohmann::json({{"version", 1}, {"values", values}}).dump(2) + "\n");
}

TEST_F(SettingsTest, KindsDefaultsAndDeletion) {
  Settings& s = Settings::Stored();
  EXPECT_EQ(s.GetInt("Level"), 0);
  EXPECT_EQ(s.GetInt("Level", 3), 3);
  s.SetString("Level", "x");       // another kind replaces the value
  // Reading a value as another kind gives the caller's default; the text is not converted.
  EXPECT_EQ(s.GetInt("Level", 9), 9);
  s.DeleteKey("Level");
  s.DeleteKey("Missing");
  EXPECT_FALSE(s.HasKey("Level"));
  s.SetInt("A", 1);
  s.SetInt("B", 2);
  s.DeleteAll();
  Frames(1);
  RestartEngine();
  EXPECT_FALSE(Settings::Stored().HasKey("A"));
}

TEST_F(SettingsTest, CorruptFileIsKeptAsideAndPlayStartsEmpty) {
  // Shutdown can write the settings, so the engine has to be gone before the file is replaced by
  // hand.
  engine_.reset();
  // Three depths of damage: text that does not parse, valid JSON of the wrong shape, and an entry
  // whose value does not match its type.
  for (const char* contents : {"{ not json", "[1,2,3]", R"({"values":{"Level":{"type":"int","value":"x"}}})"}) {
    {
      // The enclosing block closes the stream, which flushes the text before the engine reads it.
      std::ofstream out(data_.path() / "settings.json");
      out << contents;
    }
    log_.Clear();
    StartEngine();
    EXPECT_FALSE(Settings::Stored().HasKey("Level")) << contents;
    EXPECT_EQ(log_.Texts(LogLevel::Warning).size(), 1u) << contents;
    EXPECT_TRUE(std::filesystem::exists(data_.path() / "settings.json.corrupt"));
    Settings::Stored().SetInt("Level", 2);
    engine_.reset();  // shutdown writes a good file again
    StartEngine();
    EXPECT_EQ(Settings::Stored().GetInt("Level"), 2);
    engine_.reset();
  }
  // The loop ends with no engine, so one is started to leave the fixture as it was on entry.
  StartEngine();
}

TEST_F(SettingsTest, FailedWriteKeepsThePreviousFile) {
  ExpectErrorLines();
  Settings::Stored().SetInt("Level", 1);
  Frames(1);
  // Throwing at this stage makes the save fail with the new value 2 not yet in settings.json.
  files::testing::SetWriteHook([](std::string_view stage) {
    if (stage == "temp-written") throw std::runtime_error("power cut");
  });
  Settings::Stored().SetInt("Level", 2);
  Frames(1);
  // The hook outlives the frame, so it is cleared before anything else writes.
  files::testing::SetWriteHook({});
  EXPECT_TRUE(Settings::Stored().dirty());
  EXPECT_EQ(log_.Texts(LogLevel::Error).size(), 1u);
  // A separate object reads the disk; the stored settings would answer 2 from memory.
  Settings reread(data_.path() / "settings.json");
  EXPECT_EQ(reread.GetInt("Level"), 1);
  for (auto& entry : std::filesystem::directory_iterator(data_.path()))
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos);
}

}  // namespace
