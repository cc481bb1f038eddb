/*
 * Covers how name lists are loaded, split and drawn from. Names arrive by two routes, plain files
 * and text assets, and the routes split text by different rules, which several tests pin down side
 * by side. The factory keeps its lists, its initialized flag and its loader hook in static
 * members, so the fixture resets them around each test. Tests load lists first, then inspect them
 * through the access struct or ask for random names and persons. The log shows which failures are
 * reported and in what order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "engine/core/Files.h"
#include "engine/data/AssetStore.h"
#include "support/EngineFixture.h"
#include "toolkit/core/PersonFactory.h"

using namespace EngineExtensions;
using engine::LogLevel;

namespace EngineExtensions {
// Puts the factory back to its never-used state between tests.
struct PersonFactoryTestAccess {
  // The four members must be reset together: clearing the flag alone would leave old names behind,
  // and a loader left in place would keep answering for the asset store.
  static void Reset() {
    PersonFactory::MaleNames.clear();
    PersonFactory::FemaleNames.clear();
    PersonFactory::isInitialized = false;
    PersonFactory::textAssetLoader = nullptr;
  }
  static const std::vector<std::string>& Male() { return PersonFactory::MaleNames; }
  static const std::vector<std::string>& Female() { return PersonFactory::FemaleNames; }
};
}  // namespace EngineExtensions

namespace {

using Access = PersonFactoryTestAccess;
using Lines = std::vector<std::string>;

// File splitting ends a line at \n, \r\n or a lone \r and adds nothing after a final line ending.
// Asset splitting cuts at \n alone and keeps all pieces, so a \r stays on the name and a final \n
// leaves an empty last entry.
TEST(PersonFactorySplitting, FilesAndAssetsSplitDifferently) {
  struct Case {
    const char* text;
    Lines file, asset;
  };
  const Case cases[] = {
      {"Ann\nBob\nCid\n", {"Ann", "Bob", "Cid"}, {"Ann", "Bob", "Cid", ""}},
      {"Ann\r\nBob\r\nCid\r\n", {"Ann", "Bob", "Cid"}, {"Ann\r", "Bob\r", "Cid\r", ""}},
      {"Ann\rBob", {"Ann", "Bob"}, {"Ann\rBob"}},
      {"Ann\n\nBob", {"Ann", "", "Bob"}, {"Ann", "", "Bob"}},
      {"Ann\r\r\nBob\n", {"Ann", "", "Bob"}, {"Ann\r\r", "Bob", ""}},
      {" Ann \n", {" Ann "}, {" Ann ", ""}},  // never trimmed
      {"\n", {""}, {"", ""}},
      {"", {}, {""}},
  };
  // In "Ann\r\r\nBob\n" the first \r ends Ann and the following \r\n ends an empty line, so the
  // file form has three entries. Empty text gives no lines as a file but one empty name as an
  // asset.
  for (const Case& c : cases) {
    EXPECT_EQ(PersonFactory::SplitFileLines(c.text), c.file) << testing::PrintToString(std::string(c.text));
    EXPECT_EQ(PersonFactory::SplitAssetLines(c.text), c.asset) << testing::PrintToString(std::string(c.text));
  }
}

class PersonFactoryTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Access::Reset();
  }
  // Some tests install a loader that captures their locals by reference. Dropping it here keeps a
  // later test from calling into variables that no longer exist.
  void TearDown() override {
    Access::Reset();
    EngineTest::TearDown();
  }
  std::string Write(const char* name, const std::string& text) {
    std::filesystem::path path = data_.path() / name;
    // Binary mode stops Windows from turning \n into \r\n, which would change the very line
    // endings under test. The temporary stream closes at the end of the statement, so the text is
    // on disk before the path is handed on.
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }
  // The female list comes first, as in Initialize; swapping the two strings would compile without
  // a warning.
  void InitializeWith(const std::string& female, const std::string& male) {
    PersonFactory::Initialize(Write("female.txt", female), Write("male.txt", male));
  }
};

// Each of the four getters returns empty and writes one information line. The total count of 4
// rules out extra messages at other levels.
TEST_F(PersonFactoryTest, EverythingWaitsForInitialization) {
  EXPECT_FALSE(PersonFactory::GetRandomName());
  EXPECT_FALSE(PersonFactory::GetRandomPerson());
  EXPECT_FALSE(PersonFactory::GetNameByGender(Gender::Male));
  EXPECT_FALSE(PersonFactory::GetPersonByGender(Gender::Female));
  EXPECT_EQ(log_.Texts(LogLevel::Info), Lines(4, "Not initialized. Initialization required."));
  EXPECT_EQ(log_.Count(), 4u);  // one line per call, and no errors
}

TEST_F(PersonFactoryTest, FilesGiveTheirLinesAndReinitializingReplaces) {
  InitializeWith("Ann\r\nBea\r\nCyd\r\n", "Al\nBo\n");
  EXPECT_EQ(Access::Female(), (Lines{"Ann", "Bea", "Cyd"}));
  EXPECT_EQ(Access::Male(), (Lines{"Al", "Bo"}));
  // A second Initialize discards the earlier names and does not append to them. A last line
  // without a line ending, such as Dot, still counts.
  InitializeWith("Dot", "Ed");
  EXPECT_EQ(Access::Female(), Lines{"Dot"});
  EXPECT_EQ(Access::Male(), Lines{"Ed"});
  EXPECT_TRUE(log_.Texts().empty());
}

TEST_F(PersonFactoryTest, MissingListsAreReportedMaleFirstAndStillCountAsInitialized) {
  ExpectErrorLines();
  const std::string female = (data_.path() / "nope-f.txt").string();
  const std::string male = (data_.path() / "nope-m.txt").string();
  PersonFactory::Initialize(female, male);
  // The male error comes first although the female path is the first argument.
  EXPECT_EQ(log_.Texts(LogLevel::Error), (Lines{male + " is Empty. Male name Initialization Failed.",
                                                female + " is Empty. Female name Initialization Failed."}));
  log_.Clear();
  // Initialization counts as done even when both files are missing, so the getters fall silent
  // here instead of asking for initialization again.
  EXPECT_FALSE(PersonFactory::GetRandomName());  // empty lists: no name, but no "not initialized"
  EXPECT_FALSE(PersonFactory::GetPersonByGender(Gender::Male));
  EXPECT_TRUE(log_.Texts().empty());

  // A folder is not a name file; one good list loads beside a bad one.
  PersonFactory::Initialize(data_.path().string(), Write("male.txt", "Al"));
  EXPECT_EQ(log_.Texts(LogLevel::Error),
            Lines{data_.path().string() + " is Empty. Female name Initialization Failed."});
  // A failed female list does not hold back the male one, and its single entry makes the random
  // pick certain.
  EXPECT_EQ(PersonFactory::GetNameByGender(Gender::Male), "Al");
}

TEST_F(PersonFactoryTest, AssetsGoThroughTheLoaderAndKeepEveryPiece) {
  ExpectErrorLines();
  std::vector<std::string> asked;
  // The hook notes each path it is asked for and finds just the female list, so one call shows a
  // success and a failure together.
  PersonFactory::SetTextAssetLoader([&](std::string_view path) -> std::optional<std::string> {
    asked.emplace_back(path);
    if (path == "Names/Female") return std::string("Ann\r\nBea\r\nCyd\r\n");
    return std::nullopt;
  });
  PersonFactory::InitializeWithResources("Names/Female", "Names/Male");
  // Loading asks for the female asset first, yet errors are reported male first, as the last part
  // of this test shows.
  EXPECT_EQ(asked, (Lines{"Names/Female", "Names/Male"}));  // female first
  EXPECT_EQ(Access::Female(), (Lines{"Ann\r", "Bea\r", "Cyd\r", ""}));
  EXPECT_TRUE(Access::Male().empty());
  EXPECT_EQ(log_.Texts(LogLevel::Error), Lines{"Names/Male is Empty. Male name Initialization Failed."});

  log_.Clear();
  // With the hook removed and no asset store added to the engine, both assets are missing.
  PersonFactory::SetTextAssetLoader(nullptr);
  PersonFactory::InitializeWithResources("F", "M");
  EXPECT_EQ(log_.Texts(LogLevel::Error), (Lines{"M is Empty. Male name Initialization Failed.",
                                                "F is Empty. Female name Initialization Failed."}));
}

TEST_F(PersonFactoryTest, GenderBoundsDecideTheList) {
  InitializeWith("Fay\nFlo\n", "Max\nMel\n");
  const std::set<std::string> female{"Fay", "Flo"}, male{"Max", "Mel"};
  struct Case {
    int min, max;
    Gender always;
  };
  const Case cases[] = {
      {5, 5, Gender::Female}, {-4, 1, Gender::Male}, {-9, -2, Gender::Male}, {3, 4, Gender::Female}};
  // Every listed pair must settle the gender for good, so 50 draws of both a name and a person are
  // checked. The pair -4 and 1 still always gives Male, although its upper bound is positive,
  // while 3 and 4 always gives Female.
  for (const Case& c : cases) {
    for (int i = 0; i < 50; ++i) {
      std::optional<std::string> name = PersonFactory::GetRandomName(c.min, c.max);
      ASSERT_TRUE(name);
      EXPECT_EQ((c.always == Gender::Female ? female : male).count(*name), 1u) << c.min << ".." << c.max;
      std::optional<Person> person = PersonFactory::GetRandomPerson(c.min, c.max);
      ASSERT_TRUE(person);
      EXPECT_EQ(person->Gender, c.always);
    }
  }
  // The defaults give both, and every name of the list turns up.
  std::set<std::string> seen;
  // Without arguments both lists are in play, and 200 draws are plenty for the four names to turn
  // up. Dereferencing the result directly relies on the lists having been loaded above.
  for (int i = 0; i < 200; ++i) seen.insert(*PersonFactory::GetRandomName());
  EXPECT_EQ(seen, (std::set<std::string>{"Fay", "Flo", "Max", "Mel"}));
}

TEST_F(PersonFactoryTest, PersonTextForm) {
  // One name per list removes the randomness, so the text can be compared whole.
  InitializeWith("Fay", "Max");
  std::optional<Person> person = PersonFactory::GetPersonByGender(Gender::Male);
  ASSERT_TRUE(person);
  EXPECT_EQ(person->ToString(), "Name: Max, Gender: Male");
  EXPECT_EQ(PersonFactory::GetPersonByGender(Gender::Female)->ToString(), "Name: Fay, Gender: Female");
  EXPECT_EQ(PersonFactory::GetNameByGender(static_cast<Gender>(7)), "Fay");  // anything but Male is female
}

TEST_F(PersonFactoryTest, ShippedNameListsLoadCleanlyBothWays) {
  const std::filesystem::path names = std::filesystem::path(BELTWAY_ASSETS_DIR) / "names";
  PersonFactory::Initialize((names / "FemaleNames.txt").string(), (names / "MaleNames.txt").string());
  // These are copies on purpose. The access functions return references to the static lists, and
  // the second initialization below would otherwise change the values it is compared with.
  const Lines female = Access::Female(), male = Access::Male();
  EXPECT_GE(female.size(), 10u);
  EXPECT_GE(male.size(), 10u);

  // The loader reads the same files from disk and adds the extension itself, so both routes see
  // identical text and differ only in how they split it.
  PersonFactory::SetTextAssetLoader([&](std::string_view path) -> std::optional<std::string> {
    return engine::files::ReadAll(names / (std::string(path) + ".txt"));
  });
  PersonFactory::InitializeWithResources("FemaleNames", "MaleNames");
  EXPECT_EQ(Access::Female(), female);  // no trailing line ending, so no empty name either way
  EXPECT_EQ(Access::Male(), male);
  for (const Lines* list : {&female, &male})
    for (const std::string& n : *list) {
      EXPECT_FALSE(n.empty());
      // A space, tab or carriage return inside a name would survive splitting, since neither route
      // trims, and would then show up in the person's text.
      EXPECT_EQ(n.find_first_of(" \r\t"), std::string::npos) << n;
    }
  EXPECT_TRUE(log_.Texts().empty());
}

TEST_F(PersonFactoryTest, AssetsComeFromTheEngineAssetStore) {
  ExpectErrorLines();
  // The store is rooted at the assets folder, so asset names are relative paths below it. No
  // loader hook is set at this point, because the fixture cleared it.
  engine().AddSubsystem<engine::AssetStore>(BELTWAY_ASSETS_DIR);
  PersonFactory::InitializeWithResources("names/FemaleNames", "names/MaleNames");
  const std::filesystem::path names = std::filesystem::path(BELTWAY_ASSETS_DIR) / "names";
  // The expected list is the raw file put through the asset splitter, so this stays valid when
  // names are added or removed.
  EXPECT_EQ(Access::Female(),
            PersonFactory::SplitAssetLines(engine::files::ReadAll(names / "FemaleNames.txt")));
  EXPECT_EQ(Access::Male(), PersonFactory::SplitAssetLines(engine::files::ReadAll(names / "MaleNames.txt")));
  EXPECT_GE(Access::Female().size(), 10u);
  EXPECT_TRUE(log_.Texts().empty());
  std::optional<Person> person = PersonFactory::GetPersonByGender(Gender::Female);
  ASSERT_TRUE(person);
  EXPECT_NE(std::find(Access::Female().begin(), Access::Female().end(), person->Name),
            Access::Female().end());

  // A name the store does not have (or refuses) is reported once, in the factory's words alone.
  const Lines female = Access::Female();
  // The female name carries its extension and still loads. The male path would lead back to the
  // same folder, but the step through .. makes the store refuse it.
  PersonFactory::InitializeWithResources("names/FemaleNames.txt", "names/../names/MaleNames");
  EXPECT_EQ(Access::Female(), female) << "the extension may be given";
  EXPECT_TRUE(Access::Male().empty());
  // All levels are read here, so the check also proves that the store adds no message of its own
  // beside the factory's.
  EXPECT_EQ(log_.Texts(), Lines{"names/../names/MaleNames is Empty. Male name Initialization Failed."});

  // The loader hook, when set, stands in for the store.
  PersonFactory::SetTextAssetLoader([](std::string_view) { return std::optional<std::string>("Hook"); });
  PersonFactory::InitializeWithResources("names/FemaleNames", "names/MaleNames");
  // The store is still present and has this asset, yet the hook's text is used.
  EXPECT_EQ(Access::Female(), Lines{"Hook"});
}

// Runs the asset splitting rules again through a real store reading real files, where a step in
// between could have altered line endings.
TEST_F(PersonFactoryTest, AssetsFromTheStoreSplitAtLineFeedsAlone) {
  testsupport::TempFolder assets;
  std::filesystem::create_directories(assets.path() / "names");
  struct Case {
    const char* text;
    Lines names;
  };
  const Case cases[] = {
      {"Ann\nBob\nCid\n", {"Ann", "Bob", "Cid", ""}},
      {"Ann\r\nBea\r\nCyd\r\n", {"Ann\r", "Bea\r", "Cyd\r", ""}},
      {"Ann\n\n Bob ", {"Ann", "", " Bob "}},
      {"", {""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
    RestartEngine();  // a fresh store: it keeps what it has read
    engine::files::WriteAtomically(assets.path() / "names/Female.txt", c.text);
    engine::files::WriteAtomically(assets.path() / "names/Male.txt", "Al");
    // The restart drops the previous store, so a new one is added for each row, after the files
    // are written.
    engine().AddSubsystem<engine::AssetStore>(assets.path());
    PersonFactory::InitializeWithResources("names/Female", "names/Male");
    // The empty file is a found asset: it gives one empty name and no error, unlike a missing
    // asset. The male list stays the same throughout as a control.
    EXPECT_EQ(Access::Female(), c.names);
    EXPECT_EQ(Access::Male(), Lines{"Al"});
  }
  EXPECT_TRUE(log_.Texts().empty());
}

// An engine without a store must behave like one whose assets are absent: two errors, male first,
// and then no name to give.
TEST_F(PersonFactoryTest, WithoutAStoreOrLoaderEveryAssetIsMissing) {
  ExpectErrorLines();
  PersonFactory::InitializeWithResources("names/FemaleNames", "names/MaleNames");
  EXPECT_EQ(log_.Texts(LogLevel::Error),
            (Lines{"names/MaleNames is Empty. Male name Initialization Failed.",
                   "names/FemaleNames is Empty. Female name Initialization Failed."}));
  EXPECT_FALSE(PersonFactory::GetRandomName());
}

}  // namespace
