// The shared engine fixture turns an error line nobody expected into a test failure.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "support/EngineFixture.h"

namespace {

// Runs the fixture's set-up, a body and its tear-down outside gtest's own test runner, so the
// failure the tear-down reports can be caught and inspected.
class FixtureRun : public testsupport::EngineTest {
 public:
  void TestBody() override {}
  void Run(bool expectErrors, bool clearLog) {
    SetUp();
    if (expectErrors) ExpectErrorLines();
    engine::Log::Warning("a warning is not an error");
    engine::Log::Error("the belt jammed");
    engine::Log::Error("the bag fell off");
    if (clearLog) log_.Clear();
    TearDown();
  }
};

void RunUnexpected() { FixtureRun().Run(false, false); }
void RunUnexpectedAfterClear() { FixtureRun().Run(false, true); }

TEST(EngineFixture, AnUnexpectedErrorLineFailsTheTestAndIsQuoted) {
  EXPECT_NONFATAL_FAILURE(RunUnexpected(), "unexpected error lines (call ExpectErrorLines() if the test means them):\n"
                                           "  the belt jammed\n  the bag fell off");
  EXPECT_NONFATAL_FAILURE(RunUnexpectedAfterClear(), "the belt jammed");
}

TEST(EngineFixture, ExpectedErrorLinesPass) {
  ::testing::TestPartResultArray results;
  {
    ::testing::ScopedFakeTestPartResultReporter reporter(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
    FixtureRun().Run(true, false);
  }
  EXPECT_EQ(results.size(), 0);
}

}  // namespace
