/*
 * Follows analytics events from the static AnalyticsSdk calls to the installed back end. One test
 * reads them from an in-memory recorder, one checks the text of single JSON lines, and two let the
 * file writer work on a path in the fixture's data folder. The writer queues events, so a test
 * flushes it or restarts the engine before it reads the file or the log.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "engine/analytics/JsonLinesAnalytics.h"
#include "engine/analytics/RecordingAnalytics.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

// A file that cannot be opened gives an empty list, so a missing file shows up as a wrong line
// count in the caller.
std::vector<std::string> ReadLines(const std::filesystem::path& file) {
  std::vector<std::string> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

using Kind = AnalyticsEvent::Kind;

}  // namespace

using AnalyticsTest = testsupport::EngineTest;

TEST_F(AnalyticsTest, EventsReachTheBackEndInOrderWithTheirArguments) {
  auto& recorder = AnalyticsSdk::Install<RecordingAnalytics>();
  AnalyticsSdk::GameStarted("1");
  AnalyticsSdk::GameFinished(true, 0.f, "1");
  AnalyticsSdk::GameFinished(false, 12.5f, "7", {{"mode", "replay"}});
  ASSERT_EQ(recorder.events.size(), 3u);
  const AnalyticsEvent& started = recorder.events[0];
  EXPECT_EQ(started.kind, Kind::GameStarted);
  EXPECT_EQ(started.levelNumber, "1");
  // An event sent without properties holds JSON null here; the line formatter writes that as an
  // empty object, as the next test shows.
  EXPECT_TRUE(started.eventProperties.is_null());
  const AnalyticsEvent& won = recorder.events[1];
  EXPECT_EQ(won.kind, Kind::GameFinished);
  EXPECT_TRUE(won.levelComplete);
  EXPECT_EQ(won.score, 0.f);
  EXPECT_EQ(won.levelNumber, "1");
  const AnalyticsEvent& lost = recorder.events[2];
  EXPECT_FALSE(lost.levelComplete);
  EXPECT_EQ(lost.score, 12.5f);
  EXPECT_EQ(lost.levelNumber, "7");
  EXPECT_EQ(lost.eventProperties, nlohmann::json({{"mode", "replay"}}));
}

TEST_F(AnalyticsTest, LinesHaveAFixedShape) {
  AnalyticsEvent finished;
  finished.kind = Kind::GameFinished;
  finished.levelComplete = true;
  finished.score = 0.f;
  finished.levelNumber = "3";
  const double gameTime = 1.5;
  // 86,400,250 ms is one day of 86,400,000 ms plus 250 ms, hence the second of January at
  // 00:00:00.250.
  EXPECT_EQ(JsonLinesAnalytics::FormatLine(finished, 86'400'250, &gameTime),
            R"({"event":"game_finished","time":"1970-01-02T00:00:00.250Z","gameTime":1.5,"levelComplete":true,)"
            R"("score":0.0,"levelNumber":"3","eventProperties":{}})");
  AnalyticsEvent started;
  // The kind is left at its default, which must come out as game_started. Such a line has no
  // levelComplete or score, and a null game time is written as null.
  started.levelNumber = "12";
  started.eventProperties = {{"attempt", 2}};
  EXPECT_EQ(JsonLinesAnalytics::FormatLine(started, 0, nullptr),
            R"({"event":"game_started","time":"1970-01-01T00:00:00.000Z","gameTime":null,"levelNumber":"12",)"
            R"("eventProperties":{"attempt":2}})");
  finished.score = 0.1f;  // as the float reads, not as its double widening prints
  EXPECT_NE(JsonLinesAnalytics::FormatLine(finished, 0, nullptr).find(R"("score":0.1,)"), std::string::npos);
}

TEST_F(AnalyticsTest, TheDefaultBackEndAppendsEveryEventToTheDataFolderByShutdown) {
  const std::filesystem::path file = data_.path() / "analytics.jsonl";
  for (int i = 0; i < 200; ++i) AnalyticsSdk::GameStarted(std::to_string(i + 1));
  AnalyticsSdk::GameFinished(false, 0.1f, "200", {{"attempt", 2}});
  RestartEngine();  // the writer writes its queue before the engine goes
  // The restarted engine uses the same data folder, so this event must be added after the earlier
  // ones and not replace them.
  AnalyticsSdk::GameStarted("201");
  // This engine is still running, so its queue has to be written out by hand before the file is
  // read. The reference cast throws if the default back end is of another type.
  dynamic_cast<JsonLinesAnalytics&>(AnalyticsSdk::backend()).Flush();

  const std::vector<std::string> lines = ReadLines(file);
  // 200 starts and one finish before the restart, and one start after it.
  ASSERT_EQ(lines.size(), 202u);
  const std::regex utc(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)");
  for (size_t i = 0; i < lines.size(); ++i) {
    const nlohmann::json line = nlohmann::json::parse(lines[i]);
    EXPECT_TRUE(std::regex_match(line["time"].get<std::string>(), utc)) << lines[i];
    // Index 0 holds level 1 and index 199 level 200; index 200 is the finish of level 200, and
    // index 201 the start of level 201.
    const std::string level = i < 200 ? std::to_string(i + 1) : i == 200 ? "200" : "201";
    EXPECT_EQ(line["levelNumber"], level);
  }
  const nlohmann::json finished = nlohmann::json::parse(lines[200]);
  EXPECT_EQ(finished["event"], "game_finished");
  EXPECT_EQ(finished["levelComplete"], false);
  EXPECT_EQ(finished["eventProperties"], nlohmann::json({{"attempt", 2}}));
  EXPECT_EQ(nlohmann::json::parse(lines[201])["event"], "game_started");
}

TEST_F(AnalyticsTest, AFileThatCannotBeWrittenIsReportedOnceAndPlayGoesOn) {
  ExpectErrorLines();
  // A plain file takes the place of the parent folder, so the path below it cannot be created or
  // opened.
  const std::filesystem::path blocker = data_.path() / "blocker";
  std::ofstream(blocker) << "a file where a folder should be";
  auto& writer = AnalyticsSdk::Install<JsonLinesAnalytics>(blocker / "analytics.jsonl");
  AnalyticsSdk::GameStarted("1");
  // Flushing after each event forces two separate write attempts; one error in the log then shows
  // that the second failure stayed quiet.
  writer.Flush();
  AnalyticsSdk::GameFinished(true, 0.f, "1");
  writer.Flush();
  const auto errors = log_.Texts(LogLevel::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("Analytics events cannot be written to " + (blocker / "analytics.jsonl").string()),
            std::string::npos)
      << errors[0];
}
