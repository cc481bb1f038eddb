/*
 * Pins down how the two savers behave on disk and in the log. Tests of shared behaviour are typed
 * and run once per kind, with the kind supplying the saver template and the expected paths; the
 * plain tests after them cover what is particular to one format. Each test works in the fixture's
 * data folder and reads results back through the saver, the raw file bytes or the captured log. A
 * recurring rule is that a failed save or load raises and leaves the existing file's bytes
 * unchanged.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/Files.h"
#include "engine/scene/Engine.h"
#include "support/EngineFixture.h"
#include "toolkit/persistence/BinarySaver.h"
#include "toolkit/persistence/JsonSaver.h"
#include "toolkit/persistence/Records.h"

namespace {

using namespace persistence_test;
using EngineExtensions::BinarySaver;
using EngineExtensions::JsonSaver;
using EngineExtensions::NullReferenceError;
namespace fs = std::filesystem;

// A typed suite is parameterised by types, not templates, so the saver template travels as a
// nested alias that each test instantiates with the record it needs.
struct BinaryKind {
  template <class T>
  using Saver = BinarySaver<T>;
  static constexpr const char* kFile = "data.bin";
  static constexpr const char* kEditorPath = "Assets/data.bin";
};
struct JsonKind {
  template <class T>
  using Saver = JsonSaver<T>;
  static constexpr const char* kFile = "data.json";
  static constexpr const char* kEditorPath = "Assets/data.json";
};

// The base class depends on Kind, so typed tests must reach inherited members through this-> and
// name the alias as typename TestFixture::template Saver<...>.
template <class Kind>
class BothSaversTest : public testsupport::EngineTest {
 protected:
  template <class T>
  using Saver = typename Kind::template Saver<T>;
  fs::path File() const { return data_.path() / Kind::kFile; }
};
using Kinds = ::testing::Types<BinaryKind, JsonKind>;
TYPED_TEST_SUITE(BothSaversTest, Kinds);

TYPED_TEST(BothSaversTest, PathsAreFixedWhenTheSaverIsMade) {
  typename TestFixture::template Saver<Save> saver;
  const std::string build = engine::Application::persistentDataPath() + "/" + TypeParam::kFile;
  EXPECT_EQ(saver.BuildSavePath(), build);
  EXPECT_EQ(saver.EditorSavePath(), TypeParam::kEditorPath);
  EXPECT_EQ(saver.GetPath(), build);

  testsupport::TempFolder elsewhere;
  engine::EngineOptions options;
  options.dataFolder = elsewhere.path();
  options.isEditor = true;
  // While this second engine lives it is the one the saver consults. GetPath therefore switches to
  // the editor path on an existing saver, while the build path keeps the folder that was current
  // at construction.
  engine::Engine editor(options);
  EXPECT_EQ(saver.GetPath(), TypeParam::kEditorPath);
  EXPECT_EQ(saver.BuildSavePath(), build);
}

TYPED_TEST(BothSaversTest, FirstLoadCreatesTheFileFromAnInitialisedRecord) {
  typename TestFixture::template Saver<Save> saver;
  Save first = saver.Load();
  EXPECT_TRUE(first.initialized);
  EXPECT_EQ(first.level, 1);
  ASSERT_TRUE(fs::exists(this->File()));

  Save again = saver.Load();
  EXPECT_FALSE(again.initialized);  // read from the file this time
  // The constructor leaves level at 0 and Init() has not run on this record, so the 1 can only
  // come from the file written by the first Load.
  EXPECT_EQ(again.level, 1);
  EXPECT_EQ(again.name, "start");
  EXPECT_EQ(this->log_.Count(), 0u);
}

TYPED_TEST(BothSaversTest, SavedRecordLoadsBack) {
  typename TestFixture::template Saver<Save> saver;
  Save record;
  record.level = 42;
  record.volume = 0.25f;
  // The quotes need escaping in JSON and the ë takes more than one byte, so both escaping and
  // UTF-8 are covered.
  record.name = "Zoë \"the\" courier";
  record.unlocked = {3, 1, 4};
  saver.Save(record);
  // A new saver does the loading, so the values must come from the file and not from anything the
  // first one might hold.
  Save loaded = typename TestFixture::template Saver<Save>().Load();
  EXPECT_EQ(loaded.level, 42);
  // Exact comparison works because 0.25 has an exact binary form.
  EXPECT_EQ(loaded.volume, 0.25f);
  EXPECT_EQ(loaded.name, record.name);
  EXPECT_EQ(loaded.unlocked, record.unlocked);
}

TYPED_TEST(BothSaversTest, DeleteRemovesTheFileAndLoadStartsOver) {
  typename TestFixture::template Saver<Save> saver;
  saver.Delete();  // no file: nothing happens
  Save record;
  record.level = 9;
  saver.Save(record);
  saver.Delete();
  EXPECT_FALSE(fs::exists(this->File()));
  Save fresh = saver.Load();
  EXPECT_TRUE(fresh.initialized);
  EXPECT_EQ(fresh.level, 1);
  EXPECT_TRUE(fs::exists(this->File()));
  EXPECT_EQ(this->log_.Count(), 0u);
}

TYPED_TEST(BothSaversTest, NoRecordRaisesWithoutTouchingTheFile) {
  typename TestFixture::template Saver<Save> saver;
  Save record;
  record.level = 5;
  saver.Save(record);
  const std::string before = FileBytes(this->File());
  // Written as try/catch because the message is checked as well as the type; FAIL covers the case
  // where nothing is thrown.
  try {
    saver.Save(nullptr);
    FAIL() << "no failure raised";
  } catch (const NullReferenceError& e) {
    EXPECT_STREQ(e.what(), "Data cannot be null");
  }
  EXPECT_EQ(FileBytes(this->File()), before);
  // A missing record is raised without a log line, unlike the encoding failure tested next.
  EXPECT_EQ(this->log_.Count(), 0u);
}

TYPED_TEST(BothSaversTest, EncodingFailureIsLoggedAndRaisedAndLeavesTheFile) {
  this->ExpectErrorLines();
  typename TestFixture::template Saver<Fragile> saver;
  Fragile record;
  record.value = 7;
  saver.Save(record);
  const std::string before = FileBytes(this->File());
  // Makes to_json throw. The good save before it gives the test a file that a premature write
  // would damage.
  record.failToEncode = true;
  EXPECT_THROW(saver.Save(record), std::runtime_error);
  EXPECT_EQ(this->log_.Texts(engine::LogLevel::Error),
            std::vector<std::string>{"Serialization failed due to: cannot encode"});
  EXPECT_EQ(FileBytes(this->File()), before);
  EXPECT_EQ(saver.Load().value, 7);
}

TYPED_TEST(BothSaversTest, UnreadableContentIsLoggedAndRaised) {
  this->ExpectErrorLines();
  typename TestFixture::template Saver<Save> saver;
  // "[1,2]" is well-formed JSON, but it is an array where a record needs an object, so a
  // successful parse alone must not count as a load.
  for (const std::string& content :
       {std::string(""), std::string("\xff\x01 not a record"), std::string("[1,2]")}) {
    SCOPED_TRACE(testing::PrintToString(content));
    this->log_.Clear();
    WriteBytes(this->File(), content);
    EXPECT_ANY_THROW(saver.Load());
    const auto errors = this->log_.Texts(engine::LogLevel::Error);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("Deserialization failed due to: ", 0), 0u) << errors[0];
    // Something must follow the prefix, so that the line gives a reason.
    EXPECT_GT(errors[0].size(), std::string("Deserialization failed due to: ").size());
    EXPECT_EQ(FileBytes(this->File()), content);  // a failed load never rebuilds the file
  }
}

// Every record type saved with the same kind of saver uses the same file; a field the file does
// not hold keeps the constructor's value.
TYPED_TEST(BothSaversTest, RecordTypesShareOneFile) {
  typename TestFixture::template Saver<Save> progress;
  typename TestFixture::template Saver<Wallet> wallet;
  Save record;
  record.level = 12;
  progress.Save(record);
  Wallet coins;
  coins.coins = 30;
  wallet.Save(coins);

  EXPECT_EQ(progress.GetPath(), wallet.GetPath());
  // The file now holds only coins. It exists, so Init() is not run, and every field of Save keeps
  // its constructor value: level is 0, not 12 and not Init()'s 1.
  Save overwritten = progress.Load();
  EXPECT_EQ(overwritten.level, 0);
  EXPECT_EQ(overwritten.volume, 0.5f);
  EXPECT_FALSE(overwritten.initialized);
  EXPECT_EQ(wallet.Load().coins, 30);

  progress.Save(record);
  // The same in the other direction: coins is 0, neither the 30 saved earlier nor the 100 that
  // Init() would set.
  EXPECT_EQ(wallet.Load().coins, 0);
  EXPECT_EQ(progress.Load().level, 12);
}

using BinarySaverTest = testsupport::EngineTest;
using JsonSaverTest = testsupport::EngineTest;

TEST_F(BinarySaverTest, ShorterRecordOverwritesInPlaceAndTheOldTailIsIgnored) {
  BinarySaver<Save> saver;
  Save longer;
  longer.name = std::string(200, 'x');
  longer.unlocked = {1, 2, 3, 4, 5, 6, 7, 8};
  saver.Save(longer);
  const std::string before = FileBytes(data_.path() / "data.bin");

  Save shorter;
  shorter.level = 3;
  shorter.name = "s";
  saver.Save(shorter);
  const std::string after = FileBytes(data_.path() / "data.bin");
  ASSERT_EQ(after.size(), before.size());  // not truncated
  // Encodes the record again to find where it ends in the file; the bytes from there on must be
  // those of the longer save.
  const size_t recordSize = nlohmann::json::to_cbor(nlohmann::json(shorter)).size();
  // Makes sure there is a tail to compare. With equal sizes the next check would compare two empty
  // strings, and a larger recordSize would make substr throw.
  ASSERT_LT(recordSize, before.size());
  EXPECT_EQ(after.substr(recordSize), before.substr(recordSize));  // the old tail is still there

  Save loaded = saver.Load();
  EXPECT_EQ(loaded.level, 3);
  EXPECT_EQ(loaded.name, "s");
  // The longer record's eight numbers must not leak into this one through the leftover bytes.
  EXPECT_TRUE(loaded.unlocked.empty());
  EXPECT_EQ(log_.Count(), 0u);
}

TEST_F(BinarySaverTest, UnopenableFileRaisesWithoutALine) {
  BinarySaver<Save> saver;
  fs::create_directories(data_.path() / "data.bin");  // a folder where the file should be
  // Failing to open the file raises a system_error with nothing logged, so the exception is the
  // caller's only notice.
  EXPECT_THROW(saver.Save(Save()), std::system_error);
  EXPECT_EQ(log_.Count(), 0u);
}

TEST_F(JsonSaverTest, FileIsCompactJsonOfTheDeclaredFields) {
  JsonSaver<Save> saver;
  Save record;
  record.level = 2;
  record.volume = 0.75f;
  record.name = "Zoë";
  record.unlocked = {5};
  record.initialized = true;
  saver.Save(record);
  // Keys come out in alphabetical order, not declaration order, because the JSON library's default
  // object is a sorted map. The initialized flag is true yet absent, as it isn't among the
  // declared fields, and ë is written as plain UTF-8 rather than as an escape.
  EXPECT_EQ(FileBytes(data_.path() / "data.json"),
            "{\"level\":2,\"name\":\"Zoë\",\"unlocked\":[5],\"volume\":0.75}");
}

TEST_F(JsonSaverTest, MembersTheTypeDoesNotKnowAreIgnored) {
  WriteBytes(data_.path() / "data.json",
             "\xEF\xBB\xBF{\"level\":4,\"retired\":true}");  // with a byte-order mark
  Save loaded = JsonSaver<Save>().Load();
  EXPECT_EQ(loaded.level, 4);
  EXPECT_EQ(loaded.name, "");
  EXPECT_EQ(log_.Count(), 0u);
}

TEST_F(JsonSaverTest, TextThatIsNotUtf8CannotBeSaved) {
  ExpectErrorLines();
  JsonSaver<Save> saver;
  Save record;
  // The byte 0xFF cannot occur in UTF-8, so the library refuses to write the string. That happens
  // before any file is created, as the last check shows.
  record.name = "\xff";
  EXPECT_THROW(saver.Save(record), nlohmann::json::type_error);
  const auto errors = log_.Texts(engine::LogLevel::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].rfind("Serialization failed due to: ", 0), 0u);
  EXPECT_FALSE(fs::exists(data_.path() / "data.json"));
}

TEST_F(JsonSaverTest, FileThatCannotBeReadIsLoggedWithItsPath) {
  ExpectErrorLines();
  JsonSaver<Save> saver;
  // A folder under the file's name makes the path exist but unreadable. Load must report this and
  // not treat it as a first run, which would create a new record.
  fs::create_directories(data_.path() / "data.json");
  EXPECT_THROW(saver.Load(), std::runtime_error);
  const auto errors = log_.Texts(engine::LogLevel::Error);
  ASSERT_EQ(errors.size(), 1u);
  const std::string prefix = "Couldn't read data from " + saver.GetPath() + " due to: ";
  // Only the part up to the reason is compared, as the rest is left open.
  EXPECT_EQ(errors[0].rfind(prefix, 0), 0u) << errors[0];
}

TEST_F(JsonSaverTest, FailedWriteIsLoggedAndRaised) {
  ExpectErrorLines();
  testsupport::TempFolder elsewhere;
  engine::EngineOptions options;
  options.dataFolder = elsewhere.path();
  options.isEditor = true;  // "Assets/data.json", and there is no Assets folder here
  engine::Engine editor(options);
  // The editor path is relative to the working directory. If an Assets folder existed there, the
  // save could succeed and leave a file behind, so the test stops here instead.
  ASSERT_FALSE(fs::exists("Assets"));
  JsonSaver<Save> saver;
  EXPECT_THROW(saver.Save(Save()), std::runtime_error);
  const auto errors = log_.Texts(engine::LogLevel::Error);
  ASSERT_EQ(errors.size(), 1u);
  // Encoding succeeded, so the line carries the write failure's prefix and not "Serialization
  // failed due to: ".
  EXPECT_EQ(errors[0].rfind("File save failed due to: ", 0), 0u) << errors[0];
}

// A save that breaks off after the new text is on disk but before it replaces the old file (a
// crash, a power loss, a full disk) must leave the previous record whole.
TEST_F(JsonSaverTest, InterruptedSaveLeavesThePreviousFileIntact) {
  ExpectErrorLines();
  JsonSaver<Save> saver;
  Save previous;
  previous.level = 6;
  previous.name = "kept";
  saver.Save(previous);
  const std::string before = FileBytes(data_.path() / "data.json");

  // Each name is a point at which the file writer calls the hook, and both must come before the
  // old file is replaced.
  for (const char* stage : {"temp-written", "before-rename"}) {
    SCOPED_TRACE(stage);
    log_.Clear();
    engine::files::testing::SetWriteHook([stage](std::string_view at) {
      if (at == stage) throw std::runtime_error("power lost");
    });
    Save next;
    next.level = 7;
    EXPECT_THROW(saver.Save(next), std::runtime_error);
    // Cleared at once, since the hook stays installed beyond this save and would break later ones.
    // EXPECT_THROW doesn't end the test when it fails, so this line is still reached.
    engine::files::testing::SetWriteHook(nullptr);

    EXPECT_EQ(log_.Texts(engine::LogLevel::Error),
              std::vector<std::string>{"File save failed due to: power lost"});
    EXPECT_EQ(FileBytes(data_.path() / "data.json"), before);
    // Loading with the same saver also shows that the failed save has not left it unusable.
    Save loaded = saver.Load();
    EXPECT_EQ(loaded.level, 6);
    EXPECT_EQ(loaded.name, "kept");
    // The half-finished save must clean up after itself: no name in the data folder may contain
    // ".tmp".
    for (const auto& entry : fs::directory_iterator(data_.path()))
      EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos)
          << "left behind: " << entry.path();
  }
}

}  // namespace
