// The test fixture's opt-in recorders: what the other tests of haptics and analytics rely on.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "engine/analytics/JsonLinesAnalytics.h"
#include "support/EngineFixture.h"

using namespace engine;

using RecordingFixtureTest = testsupport::RecordingEngineTest;
using PlainFixtureTest = testsupport::EngineTest;

TEST_F(RecordingFixtureTest, RecordsPulsesAndEventsOnEveryEngineItStarts) {
  Haptics::LightPulse();
  AnalyticsSdk::GameStarted("1");
  EXPECT_EQ(RecordHaptics().pulses, std::vector<HapticPulse>{HapticPulse::Light});
  ASSERT_EQ(RecordAnalytics().events.size(), 1u);

  RestartEngine();
  EXPECT_TRUE(RecordHaptics().pulses.empty()) << "a fresh recorder";
  Haptics::MediumPulse();
  AnalyticsSdk::GameFinished(true, 3.f, "1");
  EXPECT_EQ(RecordHaptics().pulses, std::vector<HapticPulse>{HapticPulse::Medium});
  ASSERT_EQ(RecordAnalytics().events.size(), 1u);
  EXPECT_EQ(RecordAnalytics().events[0].kind, AnalyticsEvent::Kind::GameFinished);

  // A back end the test puts in itself gives way when the recorder is asked for again.
  AnalyticsSdk::Install<JsonLinesAnalytics>(data_.path() / "other.jsonl");
  EXPECT_TRUE(RecordAnalytics().events.empty());
  EXPECT_EQ(&AnalyticsSdk::backend(), &RecordAnalytics());
  EXPECT_FALSE(std::filesystem::exists(data_.path() / JsonLinesAnalytics::kFileName));
}

TEST_F(PlainFixtureTest, TestsThatDoNotOptInKeepTheEnginesBackEnds) {
  Haptics::LightPulse();
  EXPECT_EQ(dynamic_cast<RecordingHaptics*>(&Haptics::backend()), nullptr);
  AnalyticsSdk::GameStarted("1");
  auto* file = dynamic_cast<JsonLinesAnalytics*>(&AnalyticsSdk::backend());
  ASSERT_NE(file, nullptr);
  file->Flush();
  EXPECT_TRUE(std::filesystem::exists(data_.path() / JsonLinesAnalytics::kFileName));
}
