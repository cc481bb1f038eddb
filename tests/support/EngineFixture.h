#pragma once
// A fresh headless engine per test: fixed random seed, a temporary data folder, quiet log; and, for
// the tests that opt in, recording haptics and analytics back ends. A test that logs an error line
// fails unless it called ExpectErrorLines(): an error nobody asked for is a fault the test found.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "engine/analytics/RecordingAnalytics.h"
#include "engine/core/Log.h"
#include "engine/haptics/RecordingHaptics.h"
#include "engine/scene/Engine.h"

namespace testsupport {

// A temporary folder removed when the object goes.
class TempFolder {
 public:
  TempFolder() {
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() / ("beltway-test-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override { StartEngine(); }
  void TearDown() override {
    engine_.reset();  // lines logged while the engine shuts down count too
    if (errorLinesExpected_) return;
    std::string unexpected;
    for (const std::string& text : errorWatch_.Texts(engine::LogLevel::Error)) unexpected += "\n  " + text;
    if (!unexpected.empty()) ADD_FAILURE() << "unexpected error lines (call ExpectErrorLines() if the test means them):" << unexpected;
  }

  // This test logs error lines on purpose (and asserts on them through log_); without this call any
  // error line fails it. Clearing log_ does not hide lines from the check.
  void ExpectErrorLines() { errorLinesExpected_ = true; }

  void StartEngine() {
    engine_.reset();
    haptics_ = nullptr;
    analytics_ = nullptr;
    engine::EngineOptions options;
    options.dataFolder = data_.path();
    options.randomSeed = 12345;
    engine_ = std::make_unique<engine::Engine>(options);
    if (recordHaptics_) RecordHaptics();
    if (recordAnalytics_) RecordAnalytics();
  }
  void RestartEngine() { StartEngine(); }

  // Opt in to the recording back ends: the engine's pulses or events go to a recorder from now
  // on, and to a fresh one on each engine RestartEngine starts. Each call answers the current
  // engine's recorder (installing it again should the test have put another back end in). Tests
  // that never call these keep the engine's own back ends: silent haptics, analytics appended to
  // the temporary data folder.
  engine::RecordingHaptics& RecordHaptics() {
    recordHaptics_ = true;
    if (haptics_) haptics_ = dynamic_cast<engine::RecordingHaptics*>(&engine::Haptics::backend());
    if (!haptics_) haptics_ = &engine::Haptics::Install<engine::RecordingHaptics>();
    return *haptics_;
  }
  engine::RecordingAnalytics& RecordAnalytics() {
    recordAnalytics_ = true;
    // The back end is asked for only once a recorder went in: asking an engine without one
    // would start the default file writer.
    if (analytics_) analytics_ = dynamic_cast<engine::RecordingAnalytics*>(&engine::AnalyticsSdk::backend());
    if (!analytics_) analytics_ = &engine::AnalyticsSdk::Install<engine::RecordingAnalytics>();
    return *analytics_;
  }

  engine::Engine& engine() { return *engine_; }
  void Frames(int count, float dt = 1.f / 60.f) {
    for (int i = 0; i < count; ++i) engine_->Step(dt);
  }

  TempFolder data_;
  engine::LogCapture log_;
  std::unique_ptr<engine::Engine> engine_;

 private:
  engine::LogCapture errorWatch_;  // its own capture, so log_.Clear() cannot hide a line
  bool errorLinesExpected_ = false;
  bool recordHaptics_ = false, recordAnalytics_ = false;
  engine::RecordingHaptics* haptics_ = nullptr;  // owned by the engine
  engine::RecordingAnalytics* analytics_ = nullptr;
};

// An engine test that records haptics and analytics from the start:
//   class FlowTest : public testsupport::RecordingEngineTest {};
//   ... EXPECT_EQ(RecordAnalytics().events.size(), 1u);
class RecordingEngineTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    RecordHaptics();
    RecordAnalytics();
  }
};

}  // namespace testsupport
