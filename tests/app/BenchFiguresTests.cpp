/*
 * Checks the arithmetic and the file handling behind the benchmark's figures. The first three
 * tests are pure: values go in, and a percentile, a growth exponent or a file name comes out. The
 * CsvHistory tests append rows to real files in a folder under the system's temporary directory,
 * which the fixture names before a test and removes after it. Where an append succeeds they
 * compare the whole file byte for byte, so a lost or doubled line shows.
 */
#include "app/BenchFigures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace beltway {
namespace {

TEST(BenchFigures, PercentilesInterpolateBetweenRanks) {
  struct Case {
    std::vector<double> values;
    double p, expected;
  };
  // The rank counts from 0 and is p / 100 * (count - 1): p50 of four values is rank 1.5, half way
  // between the sorted 2 and 3. No values give 0, and a single value answers for any p.
  const Case cases[] = {
      {{}, 50, 0.0},
      {{7}, 95, 7.0},
      {{3, 1, 2}, 50, 2.0},        // unsorted input, odd count: the middle one
      {{4, 1, 3, 2}, 50, 2.5},     // even count: the mean of the middle two
      {{1, 2, 3, 4, 5}, 0, 1.0},
      {{1, 2, 3, 4, 5}, 100, 5.0},
      {{1, 2, 3, 4, 5}, 95, 4.8},  // rank 3.8: 4 + 0.8 * (5 - 4)
      {{10, 20}, 150, 20.0},       // out of range: clamped
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.values.size() << " values, p" << c.p);
    EXPECT_DOUBLE_EQ(Percentile(c.values, c.p), c.expected);
  }
}

// The exponent is the slope of a least-squares line through the logarithms of both numbers. In the
// square case, doubling 10 to 20 takes 3 to 12, a factor of 4, so the slope is 2. Points at a
// single count have no spread to take a slope from.
TEST(BenchFigures, PowerFitFindsTheExponentOfTheGrowth) {
  using Points = std::vector<std::pair<double, double>>;
  struct Case {
    const char* what;
    Points points;
    double expected;  // NaN: no fit
  };
  const double none = std::nan("");
  const Case cases[] = {
      {"linear", {{100, 57}, {1000, 570}, {5000, 2850}}, 1.0},
      {"square", {{10, 3}, {20, 12}, {40, 48}}, 2.0},
      {"flat", {{100, 4}, {5000, 4}}, 0.0},
      // 0.57, 1.24, 3.03 us a bag at 100, 1,000, 5,000: the whole phase grows as about N^1.4
      {"per bag rising", {{100, 57}, {1000, 1240}, {5000, 15150}}, 1.4209},
      {"zero and negative points left out", {{0, 5}, {100, -1}, {100, 10}, {1000, 100}}, 1.0},
      {"one count", {{100, 10}, {100, 12}}, none},
      {"nothing", {}, none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const double k = PowerFitExponent(c.points);
    // NaN compares unequal to everything, itself included, and EXPECT_NEAR would fail on it, so
    // "no fit" needs a branch of its own.
    if (std::isnan(c.expected))
      EXPECT_TRUE(std::isnan(k)) << k;
    else
      EXPECT_NEAR(k, c.expected, 1e-4);
  }
}

// Letters become lower case, a run of other characters becomes one dash, and dashes at the ends
// go. The two bytes of the UTF-8 sign and the space after it thus give a single dash.
TEST(BenchFigures, MachineSlugIsOneSafeFileName) {
  EXPECT_EQ(MachineSlug("AMD EPYC 7B13 64-Core Processor", 15), "amd-epyc-7b13-64-core-processor-15c");
  EXPECT_EQ(MachineSlug("Intel(R) Core(TM) i7-8650U CPU @ 1.90GHz", 8), "intel-r-core-tm-i7-8650u-cpu-1-90ghz-8c");
  EXPECT_EQ(MachineSlug("  ../../etc/passwd  ", 2), "etc-passwd-2c");
  EXPECT_EQ(MachineSlug("Cortex\xc2\xae A76", 4), "cortex-a76-4c");
  EXPECT_EQ(MachineSlug("", 1), "unknown-cpu-1c");
}

class CsvHistory : public testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    folder_ = std::filesystem::temp_directory_path() / ("beltway-history-" + std::to_string(rd()));
  }
  void TearDown() override {
    // The error_code overloads do not throw, so a test that made no folder still ends cleanly.
    std::error_code ec;
    std::filesystem::permissions(folder_, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(folder_, ec);
  }
  static std::string Read(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static void Write(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // the next step reads it.
    std::ofstream(file, std::ios::binary) << text;
  }
  std::filesystem::path folder_;
};

// SetUp only picks a name, so the first append has to create both the folder and its "results"
// subfolder.
TEST_F(CsvHistory, FirstRunWritesTheHeaderLaterRunsOnlyAppend) {
  const std::filesystem::path file = folder_ / "results" / "cpu-4c.csv";
  std::string error;
  ASSERT_TRUE(AppendCsvRow(file, "date,median", "d1,10.0", error)) << error;
  ASSERT_TRUE(AppendCsvRow(file, "date,median", "d2,11.5", error)) << error;
  EXPECT_EQ(Read(file), "date,median\nd1,10.0\nd2,11.5\n");
}

// The header depends on the file having content, not on its existing. The cut row keeps what it
// had and gains the missing newline, so the new row does not run on from "d1,10".
TEST_F(CsvHistory, ARowCutShortIsEndedAndAnEmptyFileGetsItsHeader) {
  const std::filesystem::path cut = folder_ / "cut.csv", empty = folder_ / "empty.csv";
  Write(cut, "date,median\nd1,10");
  Write(empty, "");
  std::string error;
  ASSERT_TRUE(AppendCsvRow(cut, "date,median", "d2,12", error)) << error;
  ASSERT_TRUE(AppendCsvRow(empty, "date,median", "d1,9", error)) << error;
  EXPECT_EQ(Read(cut), "date,median\nd1,10\nd2,12\n");
  EXPECT_EQ(Read(empty), "date,median\nd1,9\n");
}

TEST_F(CsvHistory, OtherColumnsOrAnUnwritableFileAreRefusedAndLoseNothing) {
  const std::filesystem::path file = folder_ / "old.csv";
  Write(file, "date,old_column\nd0,1\n");
  std::string error;
  EXPECT_FALSE(AppendCsvRow(file, "date,median", "d1,10", error));
  EXPECT_NE(error.find("other columns"), std::string::npos) << error;
  EXPECT_EQ(Read(file), "date,old_column\nd0,1\n");

  // The file's place is a folder: nothing can be written there.
  error.clear();
  std::filesystem::create_directories(folder_ / "taken.csv");
  EXPECT_FALSE(AppendCsvRow(folder_ / "taken.csv", "date,median", "d1,10", error));
  EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
}

}  // namespace
}  // namespace beltway
