/*
 * Follows analytics events from the static AnalyticsSdk calls to a back end: one that records them
 * in memory, and one that writes each as a line of JSON. The file writer queues what it is sent,
 * so the tests call Flush or let the writer go before they read the file. The later tests make
 * writing fail, by a bad path, a size limit or a torn last line, and check that the file keeps
 * whole lines and that the log gets a single message.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "engine/analytics/JsonLinesAnalytics.h"
#include "engine/analytics/RecordingAnalytics.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

// A last line with no newline is returned like any other, so a torn tail would show up as an extra
// line. A file that cannot be opened gives an empty vector.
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
  // Properties left out reach the back end as null; it is FormatLine that turns them into an empty
  // object.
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
  // The time is in milliseconds since 1970: 86,400,250 is one day and 250 ms, hence
  // 1970-01-02T00:00:00.250Z. The whole string is compared, so the order of the fields is fixed
  // too.
  EXPECT_EQ(JsonLinesAnalytics::FormatLine(finished, 86'400'250, &gameTime),
            R"({"event":"game_finished","time":"1970-01-02T00:00:00.250Z","gameTime":1.5,"levelComplete":true,)"
            R"("score":0.0,"levelNumber":"3","eventProperties":{}})");
  AnalyticsEvent started;
  // The kind is left at its default, a started event. Its line has no levelComplete or score, and
  // a null game time pointer is written as null.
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
  // Sent after the restart to the same file, so the new writer has to append to the first run's
  // lines and not start the file afresh.
  AnalyticsSdk::GameStarted("201");
  // The cast to a reference throws if the default back end is of another type. The flush is needed
  // because this event may still be queued.
  dynamic_cast<JsonLinesAnalytics&>(AnalyticsSdk::backend()).Flush();

  const std::vector<std::string> lines = ReadLines(file);
  // 200 started events, one finished, and one from after the restart.
  ASSERT_EQ(lines.size(), 202u);
  // Only the shape of the time is checked, since these events carry the real clock.
  const std::regex utc(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)");
  for (size_t i = 0; i < lines.size(); ++i) {
    const nlohmann::json line = nlohmann::json::parse(lines[i]);
    EXPECT_TRUE(std::regex_match(line["time"].get<std::string>(), utc)) << lines[i];
    // Indexes 0 to 199 hold levels 1 to 200, index 200 is the finished event, again for level 200,
    // and index 201 comes from the second run.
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
  const std::filesystem::path blocker = data_.path() / "blocker";
  // A regular file where the path needs a folder makes opening fail whatever rights the tests run
  // with, which a read-only folder would not do for root.
  std::ofstream(blocker) << "a file where a folder should be";
  auto& writer = AnalyticsSdk::Install<JsonLinesAnalytics>(blocker / "analytics.jsonl");
  AnalyticsSdk::GameStarted("1");
  writer.Flush();
  // Flushed separately from the first event, so the writer fails on two occasions and still logs
  // one error.
  AnalyticsSdk::GameFinished(true, 0.f, "1");
  writer.Flush();
  const auto errors = log_.Texts(LogLevel::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("Analytics events cannot be written to " + (blocker / "analytics.jsonl").string()),
            std::string::npos)
      << errors[0];
}

// A full disk, as the file-size limit gives it: a write that stops part way through a line, then
// writes that fail. The file keeps whole lines only, so the next run's first event starts a line
// of its own and every line parses.
TEST_F(AnalyticsTest, AFullDiskLeavesNoTornLineForTheNextRunToContinue) {
  ExpectErrorLines();
  const std::filesystem::path file = data_.path() / "full.jsonl";
  const nlohmann::json padding = {{"padding", std::string(150, 'x')}};  // lines of about 250 bytes
  {
    // The scope ends this writer before the next one opens the same file.
    JsonLinesAnalytics writer(file);
    for (int i = 0; i < 3; ++i) {
      writer.Send({AnalyticsEvent::Kind::GameStarted, std::to_string(i + 1), false, 0.f, padding});
      // Flushing after each event puts three whole lines on disk before their size is taken as the
      // base for the limit.
      writer.Flush();
    }
    const auto whole = static_cast<rlim_t>(std::filesystem::file_size(file));
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // With three lines of about 250 bytes the limit is near 850, so a fourth line fits only in
    // part. The hard limit stays as it was, which lets the soft one be raised again afterwards.
    const rlimit full{whole + 100, saved.rlim_max};  // the next line stops 100 bytes in
    // By default this signal ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error the writer can handle.
    void (*savedSignal)(int) = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &full), 0);
    for (int i = 3; i < 6; ++i) {
      writer.Send({AnalyticsEvent::Kind::GameFinished, std::to_string(i + 1), false, 0.f, padding});
      writer.Flush();
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    // The limit is lifted first and the signal restored after it, so no write in between can end
    // the process. Both apply to the whole process, not just to this writer.
    std::signal(SIGXFSZ, savedSignal);
    EXPECT_EQ(std::filesystem::file_size(file), whole) << "the torn line is cut back";
  }
  ASSERT_EQ(log_.Texts(LogLevel::Error).size(), 1u);
  EXPECT_NE(log_.Texts(LogLevel::Error)[0].find("Analytics events cannot be written to " + file.string()),
            std::string::npos);

  JsonLinesAnalytics next(file);
  next.Send({AnalyticsEvent::Kind::GameStarted, "7"});
  next.Flush();
  const std::vector<std::string> lines = ReadLines(file);
  // The three lines from before the limit and the new one: events 4 to 6 are lost, not written
  // later.
  ASSERT_EQ(lines.size(), 4u);
  for (size_t i = 0; i < lines.size(); ++i) {
    SCOPED_TRACE(lines[i]);
    const nlohmann::json line = nlohmann::json::parse(lines[i]);
    EXPECT_EQ(line["levelNumber"], i < 3 ? std::to_string(i + 1) : "7");
  }
}

// A line torn by something the writer never saw (a kill inside a write, an older build) is cut
// off when the next writer starts, even when it sends nothing, with one warning.
TEST_F(AnalyticsTest, ATornLineLeftBeforeTheStartIsCutOffAtTheStart) {
  const std::filesystem::path file = data_.path() / "torn.jsonl";
  // Built with the writer's own formatter, so the part to be kept is a real line, newline
  // included.
  const std::string whole =
      JsonLinesAnalytics::FormatLine({AnalyticsEvent::Kind::GameStarted, "1"}, 0, nullptr) + "\n";
  struct Case {
    const char* name;
    std::string text, kept;
  };
  const Case cases[] = {
      {"a whole line, then a torn one", whole + R"({"event":"game_finished","time":"2025-03)", whole},
      {"only a torn line", R"({"event":"game_fin)", ""},
      {"a torn line longer than one read", whole + std::string(10000, 'x'), whole},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case rewrites the same file, and the stream is closed by the end of the statement,
    // before the writer opens it.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << c.text;
    // The log grows over the cases, so each one counts from where the last ended.
    const size_t warnings = log_.Texts(LogLevel::Warning).size();
    { JsonLinesAnalytics writer(file); }
    std::ifstream in(file, std::ios::binary);
    // Compared as raw bytes, because reading by lines would hide whether the last newline was
    // kept. With no newline in the file at all, nothing remains.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), c.kept);
    EXPECT_EQ(log_.Texts(LogLevel::Warning).size(), warnings + 1);
  }
}
