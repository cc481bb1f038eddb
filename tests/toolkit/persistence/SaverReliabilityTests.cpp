// The savers never lose a record to a value they cannot keep, a number that does not fit its field,
// a file nested deep enough to exhaust the stack, or a save cut short.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/Files.h"
#include "support/EngineFixture.h"
#include "toolkit/persistence/BinarySaver.h"
#include "toolkit/persistence/JsonSaver.h"
#include "toolkit/persistence/Records.h"

namespace {

using namespace persistence_test;
using EngineExtensions::BinarySaver;
using EngineExtensions::JsonSaver;
namespace fs = std::filesystem;

// The file's bytes for a JSON document, in the saver's own format.
struct BinaryKind {
  template <class T>
  using Saver = BinarySaver<T>;
  static constexpr const char* kFile = "data.bin";
  static std::string Encode(const nlohmann::json& j) {
    std::vector<std::uint8_t> bytes = nlohmann::json::to_cbor(j);
    return std::string(bytes.begin(), bytes.end());
  }
};
struct JsonKind {
  template <class T>
  using Saver = JsonSaver<T>;
  static constexpr const char* kFile = "data.json";
  static std::string Encode(const nlohmann::json& j) { return j.dump(); }
};

template <class Kind>
class SaverReliabilityTest : public testsupport::EngineTest {
 protected:
  using RecordSaver = typename Kind::template Saver<Save>;
  fs::path File() const { return data_.path() / Kind::kFile; }

  // Loads `content` and expects the failure: one "Deserialization failed due to: " line holding
  // `reason`, and the file left as it was.
  void ExpectRefused(const std::string& content, const std::string& reason) {
    log_.Clear();
    WriteBytes(File(), content);
    EXPECT_ANY_THROW(RecordSaver().Load());
    const auto errors = log_.Texts(engine::LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("Deserialization failed due to: ", 0), 0u) << errors[0];
    EXPECT_NE(errors[0].find(reason), std::string::npos) << errors[0];
    EXPECT_EQ(FileBytes(File()), content);
  }
};
using Kinds = ::testing::Types<BinaryKind, JsonKind>;
TYPED_TEST_SUITE(SaverReliabilityTest, Kinds);

TYPED_TEST(SaverReliabilityTest, NumbersThatDoNotFitAnIntegerFieldAreRefusedWithTheFieldNamed) {
  this->ExpectErrorLines();
  struct Case {
    nlohmann::json record;
    const char* reason;
  };
  const Case cases[] = {
      {{{"level", 1e300}}, "\"level\""},
      {{{"level", -1e300}}, "\"level\""},
      {{{"level", 2.9}}, "\"level\""},
      {{{"level", 3000000000u}}, "\"level\""},
      {{{"level", -2147483649LL}}, "\"level\""},
      {{{"level", "7"}}, "\"level\""},
      {{{"unlocked", {1, 2.5}}}, "\"unlocked[1]\""},
      {{{"volume", 1e300}}, "\"volume\""},
      {{{"volume", nullptr}}, "\"volume\""},  // written by a saver that let NaN through
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record.dump());
    this->ExpectRefused(TypeParam::Encode(c.record), c.reason);
  }
  this->log_.Clear();
  WriteBytes(this->File(), TypeParam::Encode({{"level", 3.0}, {"unlocked", {-2147483648LL, 2147483647}}}));
  Save whole = typename TestFixture::RecordSaver().Load();
  EXPECT_EQ(whole.level, 3);
  EXPECT_EQ(whole.unlocked, (std::vector<int>{-2147483648, 2147483647}));
  EXPECT_EQ(this->log_.Count(), 0u);
}

TYPED_TEST(SaverReliabilityTest, NestingDeeperThanTheLimitIsRefused) {
  this->ExpectErrorLines();
  nlohmann::json deep = nlohmann::json::array();
  for (int i = 0; i < EngineExtensions::kMaxRecordDepth; ++i) deep = nlohmann::json::array({deep});
  this->ExpectRefused(TypeParam::Encode({{"level", 1}, {"extra", deep}}), "nested deeper than");

  // 100,001 nested lists, written out by hand: building them as a document would recurse.
  std::string bytes;
  if (std::string(TypeParam::kFile) == "data.bin")
    bytes = std::string(100001, '\x81') + '\x80';
  else
    bytes = std::string(100001, '[') + std::string(100001, ']');
  this->ExpectRefused(bytes, "nested deeper than");
}

TEST(BinarySaverDepth, RecordsWithinTheLimitLoad) {
  testsupport::TempFolder data;
  engine::EngineOptions options;
  options.dataFolder = data.path();
  engine::Engine run(options);
  nlohmann::json deep = 1;
  for (int i = 0; i < EngineExtensions::kMaxRecordDepth - 1; ++i) deep = nlohmann::json::array({deep});
  WriteBytes(data.path() / "data.bin", BinaryKind::Encode({{"level", 5}, {"extra", deep}}));
  EXPECT_EQ(BinarySaver<Save>().Load().level, 5);
}

using JsonSaverReliabilityTest = testsupport::EngineTest;
using BinarySaverReliabilityTest = testsupport::EngineTest;

// JSON has no form for NaN or an infinity: such a record is refused and the previous one stays.
TEST_F(JsonSaverReliabilityTest, NonFiniteFloatIsRefusedAndThePreviousRecordStays) {
  ExpectErrorLines();
  JsonSaver<Save> saver;
  Save previous;
  previous.level = 6;
  saver.Save(previous);
  const std::string before = FileBytes(data_.path() / "data.json");
  for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                    -std::numeric_limits<float>::infinity()}) {
    SCOPED_TRACE(bad);
    log_.Clear();
    Save next;
    next.level = 7;
    next.volume = bad;
    EXPECT_ANY_THROW(saver.Save(next));
    const auto errors = log_.Texts(engine::LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("Serialization failed due to: ", 0), 0u) << errors[0];
    EXPECT_NE(errors[0].find("\"volume\""), std::string::npos) << errors[0];
    EXPECT_EQ(FileBytes(data_.path() / "data.json"), before);
    EXPECT_EQ(saver.Load().level, 6);
  }
}

// The binary format keeps NaN and the infinities as they are.
TEST_F(BinarySaverReliabilityTest, NonFiniteFloatsRoundTrip) {
  BinarySaver<Save> saver;
  Save record;
  record.volume = -std::numeric_limits<float>::infinity();
  saver.Save(record);
  EXPECT_EQ(saver.Load().volume, -std::numeric_limits<float>::infinity());
  record.volume = std::numeric_limits<float>::quiet_NaN();
  saver.Save(record);
  EXPECT_TRUE(std::isnan(saver.Load().volume));
  EXPECT_EQ(log_.Count(), 0u);
}

// A binary save cut short at any point leaves the previous file byte for byte; the one that goes
// through replaces it whole (keeping the tail of a longer earlier file after the new record).
TEST_F(BinarySaverReliabilityTest, InterruptedSaveLeavesThePreviousFileIntact) {
  ExpectErrorLines();
  BinarySaver<Save> saver;
  Save previous;
  previous.level = 6;
  previous.name = std::string(100, 'p');
  saver.Save(previous);
  const std::string before = FileBytes(data_.path() / "data.bin");
  for (const char* stage : {"temp-written", "before-rename"}) {
    SCOPED_TRACE(stage);
    log_.Clear();
    engine::files::testing::SetWriteHook([stage](std::string_view at) {
      if (at == stage) throw std::runtime_error("power lost");
    });
    Save next;
    next.level = 7;
    EXPECT_THROW(saver.Save(next), std::runtime_error);
    engine::files::testing::SetWriteHook(nullptr);
    EXPECT_EQ(log_.Texts(engine::LogLevel::Error),
              std::vector<std::string>{"Serialization failed due to: power lost"});
    EXPECT_EQ(FileBytes(data_.path() / "data.bin"), before);
    EXPECT_EQ(saver.Load().name, previous.name);
    for (const auto& entry : fs::directory_iterator(data_.path()))
      EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
  }
  Save next;
  next.level = 8;
  saver.Save(next);
  const std::string after = FileBytes(data_.path() / "data.bin");
  const size_t recordSize = nlohmann::json::to_cbor(nlohmann::json(next)).size();
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(after.substr(recordSize), before.substr(recordSize));
  EXPECT_EQ(saver.Load().level, 8);
}

}  // namespace
