#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/Files.h"
#include "engine/core/Settings.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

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

TEST_F(SettingsTest, KindsDefaultsAndDeletion) {
  Settings& s = Settings::Stored();
  EXPECT_EQ(s.GetInt("Level"), 0);
  EXPECT_EQ(s.GetInt("Level", 3), 3);
  s.SetString("Level", "x");       // another kind replaces the value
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
  engine_.reset();
  for (const char* contents : {"{ not json", "[1,2,3]", R"({"values":{"Level":{"type":"int","value":"x"}}})"}) {
    {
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
  StartEngine();
}

TEST_F(SettingsTest, FailedWriteKeepsThePreviousFile) {
  ExpectErrorLines();
  Settings::Stored().SetInt("Level", 1);
  Frames(1);
  files::testing::SetWriteHook([](std::string_view stage) {
    if (stage == "temp-written") throw std::runtime_error("power cut");
  });
  Settings::Stored().SetInt("Level", 2);
  Frames(1);
  files::testing::SetWriteHook({});
  EXPECT_TRUE(Settings::Stored().dirty());
  EXPECT_EQ(log_.Texts(LogLevel::Error).size(), 1u);
  Settings reread(data_.path() / "settings.json");
  EXPECT_EQ(reread.GetInt("Level"), 1);
  for (auto& entry : std::filesystem::directory_iterator(data_.path()))
    EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos);
}

}  // namespace
