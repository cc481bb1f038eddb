/*
 * Tests the per-record-type controller that stands between callers and the Json or binary saver. A
 * controller gets its saver from Initialize or ForceInitialize, or falls back to Json at its first
 * operation, and then passes Save, Load and Delete on to it. The tests can't see the saver itself,
 * so they infer it from which file appears in the fixture's data folder and from the logged lines.
 * The concurrent variants are held to the same results but to a different treatment of failures.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/EngineFixture.h"
#include "toolkit/persistence/DataController.h"
#include "toolkit/persistence/Records.h"

namespace {

using namespace persistence_test;
using EngineExtensions::DataController;
using EngineExtensions::NullReferenceError;
using EngineExtensions::SaveType;
namespace fs = std::filesystem;

// These texts are compared in full with the log, so a change of wording in the controller has to
// be made here too.
constexpr const char* kNotInitialized = "DataController is not initialized, initializing with Json save type";
constexpr const char* kAlreadyInitialized = "DataController is already initialized.";

// A controller lives for the whole run, so every test takes a record type of its own
// (Progress<__LINE__>), and with it a controller that has never been used.
class DataControllerTest : public testsupport::EngineTest {
 protected:
  bool Exists(const char* file) const { return fs::exists(data_.path() / file); }
  std::vector<std::string> Infos() const { return log_.Texts(engine::LogLevel::Info); }
};

TEST_F(DataControllerTest, FirstLoadInitialisesWithJsonAndCreatesTheFile) {
  using Record = Progress<__LINE__>;
  auto& controller = DataController<Record>::Instance();
  EXPECT_EQ(&controller, &DataController<Record>::Instance());
  EXPECT_EQ(log_.Count(), 0u);  // Instance alone chooses nothing

  Record loaded = controller.Load();
  EXPECT_EQ(Infos(), std::vector<std::string>{kNotInitialized});
  // With no file present, Load returns a record that went through Init(), hence level 1 and not
  // the constructor's 0.
  EXPECT_TRUE(loaded.initialized);
  EXPECT_EQ(loaded.level, 1);
  EXPECT_TRUE(Exists("data.json"));
  EXPECT_FALSE(Exists("data.bin"));

  controller.Load();
  EXPECT_EQ(Infos().size(), 1u);  // the check runs once
}

TEST_F(DataControllerTest, SecondInitializeKeepsTheFirstSaver) {
  using Record = Progress<__LINE__>;
  auto& controller = DataController<Record>::Instance();
  controller.Initialize(SaveType::Binary);
  // The second call only logs a line; the saver stays binary, as the file name below shows.
  controller.Initialize(SaveType::Json);
  EXPECT_EQ(Infos(), std::vector<std::string>{kAlreadyInitialized});
  Record record;
  record.level = 8;
  controller.Save(record);
  EXPECT_TRUE(Exists("data.bin"));
  EXPECT_FALSE(Exists("data.json"));
  EXPECT_EQ(controller.Load().level, 8);
}

TEST_F(DataControllerTest, ForceInitializeAloneIsReplacedByJsonAtTheFirstOperation) {
  using Record = Progress<__LINE__>;
  auto& controller = DataController<Record>::Instance();
  // Sets a saver without marking the controller as initialised. The first operation therefore
  // still runs its check, logs the notice and puts Json in place of Binary.
  controller.ForceInitialize(SaveType::Binary);
  EXPECT_EQ(log_.Count(), 0u);
  controller.Save(Record());
  EXPECT_EQ(Infos(), std::vector<std::string>{kNotInitialized});
  EXPECT_TRUE(Exists("data.json"));
  EXPECT_FALSE(Exists("data.bin"));
}

TEST_F(DataControllerTest, ForceInitializeReplacesAnInitialisedSaver) {
  using Record = Progress<__LINE__>;
  auto& controller = DataController<Record>::Instance();
  controller.Initialize(SaveType::Binary);
  // Here Initialize has already run, so no later check undoes the change and the forced Json saver
  // stays. Unlike a second Initialize, the replacement logs nothing.
  controller.ForceInitialize(SaveType::Json);
  Record record;
  record.level = 4;
  controller.Save(record);
  EXPECT_TRUE(Exists("data.json"));
  EXPECT_FALSE(Exists("data.bin"));
  EXPECT_EQ(log_.Count(), 0u);

  controller.Delete();
  EXPECT_FALSE(Exists("data.json"));
  controller.Delete();  // no file: nothing
  EXPECT_EQ(log_.Count(), 0u);
}

TEST_F(DataControllerTest, TheSaverFollowsTheDataFolderOfARestartedEngine) {
  using Record = Progress<__LINE__>;
  auto& controller = DataController<Record>::Instance();
  controller.Initialize(SaveType::Binary);
  Record record;
  record.level = 4;
  controller.Save(record);
  ASSERT_TRUE(Exists("data.bin"));

  const fs::path first = data_.path() / "data.bin";
  testsupport::TempFolder second;
  fs::rename(first, second.path() / "moved-away.bin");  // the first folder's file is out of the way
  engine::EngineOptions options;
  options.dataFolder = second.path();
  // The old engine is destroyed first; a plain assignment would construct the new one while the
  // old one was still alive.
  engine_.reset();
  engine_ = std::make_unique<engine::Engine>(options);
  record.level = 9;
  // No new Initialize call is made: the controller has to keep the binary choice and pick up the
  // new folder by itself. The first path was emptied above, so a file found there could only come
  // from this save.
  controller.Save(record);
  EXPECT_TRUE(fs::exists(second.path() / "data.bin")) << "saved in the new engine's folder, as binary still";
  EXPECT_FALSE(fs::exists(first));
  EXPECT_EQ(controller.Load().level, 9);
  RestartEngine();  // back on the fixture's folder before `second` goes
}

TEST_F(DataControllerTest, DirectOperationsPassFailuresOn) {
  ExpectErrorLines();
  using Record = Progress<__LINE__>;
  auto& controller = DataController<Record>::Instance();
  controller.Initialize(SaveType::Json);
  EXPECT_THROW(controller.Save(nullptr), NullReferenceError);
  EXPECT_FALSE(Exists("data.json"));

  WriteBytes(data_.path() / "data.json", "{ not json");
  // The parser's own exception type reaches the caller, and the failure is logged as well.
  EXPECT_THROW(controller.Load(), nlohmann::json::parse_error);
  const auto errors = log_.Texts(engine::LogLevel::Error);
  ASSERT_EQ(errors.size(), 1u);
  // rfind with position 0 matches only at the start, so this is a prefix test. The rest of the
  // line is the JSON library's wording and is left open.
  EXPECT_EQ(errors[0].rfind("Deserialization failed due to: ", 0), 0u);
}

TEST_F(DataControllerTest, ConcurrentSaveAndLoadRoundTrip) {
  using Record = Progress<__LINE__>;
  auto& controller = DataController<Record>::Instance();
  controller.Initialize(SaveType::Binary);
  Record record;
  record.level = 21;
  record.unlocked = {2, 7};
  controller.SaveConcurrent(record);
  // Checked straight after the call, with no waiting: SaveConcurrent must not return before the
  // file is written.
  ASSERT_TRUE(Exists("data.bin"));
  Record loaded = controller.LoadConcurrent();
  EXPECT_EQ(loaded.level, 21);
  EXPECT_EQ(loaded.unlocked, record.unlocked);
  EXPECT_EQ(log_.Count(), 0u);
}

TEST_F(DataControllerTest, ConcurrentFailuresStayInTheWorker) {
  ExpectErrorLines();
  using Record = Progress<__LINE__>;
  auto& controller = DataController<Record>::Instance();
  // The broken content goes into data.json because this controller is never initialised and so
  // falls back to Json.
  WriteBytes(data_.path() / "data.json", "{ not json");

  Record loaded;
  ASSERT_NO_THROW(loaded = controller.LoadConcurrent());
  EXPECT_EQ(Infos(), std::vector<std::string>{kNotInitialized});  // checked on the caller's thread
  EXPECT_FALSE(loaded.initialized);                               // a fresh record, Init() not run
  EXPECT_EQ(loaded.level, 0);
  EXPECT_EQ(loaded.name, "");
  auto errors = log_.Texts(engine::LogLevel::Error);
  // One failure gives two lines in a fixed order: the saver reports the parse error first, then
  // the worker reports the exception that ended it.
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0].rfind("Deserialization failed due to: ", 0), 0u);
  EXPECT_EQ(errors[1].rfind("Concurrent data operation failed: ", 0), 0u);

  log_.Clear();
  // A null record adds only the worker's line, because the saver raises that failure without
  // logging it.
  ASSERT_NO_THROW(controller.SaveConcurrent(nullptr));
  EXPECT_EQ(log_.Texts(engine::LogLevel::Error),
            std::vector<std::string>{"Concurrent data operation failed: Data cannot be null"});
}

TEST_F(DataControllerTest, SaveTypeOutsideTheEnumerationLeavesNoSaver) {
  ExpectErrorLines();
  using Record = Progress<__LINE__>;
  auto& controller = DataController<Record>::Instance();
  // The value matches no saver, yet the controller counts as initialised. The operations below
  // therefore don't fall back to Json, which is why data.json must not exist at the end.
  controller.Initialize(static_cast<SaveType>(7));
  const std::string noSaver = "DataController has no saver: initialize it with Binary or Json";
  Record record;
  record.level = 3;
  controller.Save(record);
  Record loaded = controller.Load();
  controller.Delete();
  EXPECT_EQ(loaded.level, 0);
  EXPECT_FALSE(loaded.initialized);
  // One line each for Save, Load and Delete. None of them throws, and Load hands back a default
  // record, so level is 0 and not the 3 passed to Save.
  EXPECT_EQ(log_.Texts(engine::LogLevel::Error), (std::vector<std::string>{noSaver, noSaver, noSaver}));
  EXPECT_FALSE(Exists("data.json"));

  controller.ForceInitialize(static_cast<SaveType>(-1));  // leaves the saver as it was
  controller.ForceInitialize(SaveType::Binary);
  // Once a valid type is forced, the same controller works again; the earlier failures leave no
  // lasting state.
  controller.Save(record);
  EXPECT_EQ(controller.Load().level, 3);
}

}  // namespace
