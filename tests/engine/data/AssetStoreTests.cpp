/*
 * Checks how an asset store turns names into text, JSON, records and templates, which names it
 * refuses and which error lines it logs. Two stores take part: store_, which reads the shared test
 * assets, and one that MakeFolder() adds to the running engine over a temporary folder; a test may
 * use both. Loads give a pointer, null on failure, so comparing two pointers shows that both names
 * lead to one cached object. Tests that provoke error lines call ExpectErrorLines() first.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "DataTestTypes.h"
#include "engine/core/Files.h"
#include "engine/ui/Image.h"

namespace datatest {
namespace {

namespace fs = std::filesystem;

class AssetStoreTest : public DataTest {
 protected:
  // An assets folder of our own, with a file beside it that no asset name may reach.
  AssetStore& MakeFolder() {
    fs::path assets = temp_.path() / "assets";
    fs::create_directories(assets / "sub");
    files::WriteAtomically(assets / "inside.txt", "in");
    files::WriteAtomically(assets / "sub" / "deep.txt", "deep");
    // A real file with known text: a lookup that got out would return "secret" instead of failing
    // as not found.
    files::WriteAtomically(temp_.path() / "secret.txt", "secret");
    // The target is relative to the folder holding the link, so it means secret.txt next to the
    // assets folder.
    fs::create_symlink("../secret.txt", assets / "escape.txt");
    fs::create_symlink("inside.txt", assets / "alias.txt");
    // Points at the parent of the assets folder, so "outdir/secret.txt" leaves it without any ".."
    // in the name; only following the link shows that.
    fs::create_directory_symlink(temp_.path(), assets / "outdir");
    files::WriteAtomically(assets / "broken.json", "{\n  \"a\": [1, 2,\n");
    return engine().AddSubsystem<AssetStore>(assets);
  }
  // The parent of the store's folder, not the folder itself, which leaves room for files outside
  // the store.
  testsupport::TempFolder temp_;
};

TEST_F(AssetStoreTest, NamesNeverReachOutsideTheAssetsFolder) {
  ExpectErrorLines();
  AssetStore& store = MakeFolder();
  struct Case {
    const char* name;
    const char* error;
  };
  // Two kinds of refusal: "The asset name" lines come from the spelling alone, "The asset" lines
  // from what is on disk. In "sub/../../secret.txt" the first ".." only returns to the assets
  // folder and the second one leaves it.
  const Case refused[] = {
      {"../secret.txt", "The asset name \"../secret.txt\" is refused: it leaves the assets folder"},
      {"sub/../../secret.txt",
       "The asset name \"sub/../../secret.txt\" is refused: it leaves the assets folder"},
      {"/etc/hostname",
       "The asset name \"/etc/hostname\" is refused: it is an absolute path; names are relative to the "
       "assets folder"},
      {"sub//deep.txt", "The asset name \"sub//deep.txt\" is refused: it has an empty folder name"},
      {"./inside.txt", "The asset name \"./inside.txt\" is refused: it holds a \".\" folder"},
      {"sub\\deep.txt", "The asset name \"sub\\deep.txt\" is refused: folders are separated by '/'"},
      {"", "The asset name \"\" is refused: it is empty"},
      {"escape.txt", "The asset \"escape.txt\" is refused: it links outside the assets folder"},
      {"outdir/secret.txt", "The asset \"outdir/secret.txt\" is refused: it links outside the assets folder"},
      {"missing", "The asset \"missing\" was not found in the assets folder"},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    log_.Clear();
    EXPECT_EQ(store.LoadText(c.name), nullptr);
    // Compares the whole log, so a second line of any level fails the case too.
    EXPECT_EQ(log_.Texts(), std::vector<std::string>{c.error}) << "one clear line";
  }
  log_.Clear();
  // Without an extension the name finds inside.txt.
  ASSERT_NE(store.LoadText("inside"), nullptr);
  EXPECT_EQ(*store.LoadText("inside"), "in");
  EXPECT_EQ(*store.LoadText("sub/deep"), "deep");
  EXPECT_EQ(*store.LoadText("alias.txt"), "in") << "a link that stays inside is fine";
  EXPECT_EQ(log_.Count(), 0u);
}

TEST_F(AssetStoreTest, TextAssetsAreTheFileBytesCachedAfterTheFirstLoad) {
  const std::string* names = store_->LoadText("text/names");
  ASSERT_NE(names, nullptr);
  // The carriage returns and the blank line must survive: no line-ending conversion or trimming.
  EXPECT_EQ(*names, "Ada\r\nBo\r\n\r\nCy\r\n");
  // Compares addresses, not text: the short and the full name share one cache entry.
  EXPECT_EQ(store_->LoadText("text/names.txt"), names);
}

TEST_F(AssetStoreTest, JsonAssetsReportWhereTheyBreak) {
  ExpectErrorLines();
  AssetStore& store = MakeFolder();
  EXPECT_EQ(store.LoadJson("broken"), nullptr);
  ASSERT_EQ(log_.Texts().size(), 1u);
  EXPECT_EQ(log_.Texts()[0].rfind("broken.json: parse error at line 3, column 1: ", 0), 0u)
      << log_.Texts()[0];
  EXPECT_NE(store_->LoadJson("records/ProbeSettings"), nullptr);
  EXPECT_EQ(store_->LoadJson("records/ProbeSettings"), store_->LoadJson("records/ProbeSettings.json"));
}

TEST_F(AssetStoreTest, RecordAssetsAreSharedAndTyped) {
  ExpectErrorLines();
  ProbeSettings* settings = store_->LoadRecord<ProbeSettings>("records/ProbeSettings");
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(settings->height, 80.f);
  EXPECT_EQ(settings->width, 144.f) << "left out: the default";
  EXPECT_EQ(settings->names, (std::vector<std::string>{"Ada", "Bo"}));
  // The record's reference field holds the same shared template that a direct load returns, not a
  // copy.
  EXPECT_EQ(settings->bagTemplate.get(), store_->LoadTemplate("templates/Bag"));
  EXPECT_EQ(store_->LoadRecord<ProbeSettings>("records/ProbeSettings"), settings);

  // The record is already loaded under its real type; asking for another type gives null and an
  // error, never a wrong cast.
  EXPECT_EQ(store_->LoadRecord<Slot>("records/ProbeSettings"), nullptr);
  EXPECT_EQ(log_.Texts(LogLevel::Error),
            std::vector<std::string>{"The asset \"records/ProbeSettings\" is a ProbeSettings, not a Slot"});
  log_.Clear();
  // A template file read as a record: one load reports all three problems, in this order, instead
  // of stopping at the first.
  EXPECT_EQ(store_->LoadRecord<Slot>("templates/Bag"), nullptr);
  EXPECT_EQ(log_.Texts(LogLevel::Error),
            (std::vector<std::string>{"templates/Bag.json: unknown key \"root\"",
                                      "templates/Bag.json: \"format\" must be \"record\"",
                                      "templates/Bag.json: \"type\" must be \"Slot\""}));
}

TEST_F(AssetStoreTest, TemplatesByNameWithTheirRootComponent) {
  ExpectErrorLines();
  EXPECT_NE(store_->LoadTemplate<Probe>("templates/Bag"), nullptr);
  // The template itself is loaded by now; null here means only that its root lacks the component
  // asked for.
  EXPECT_EQ(store_->LoadTemplate<Image>("templates/Bag"), nullptr);
  EXPECT_EQ(log_.Texts(LogLevel::Error),
            std::vector<std::string>{"The template \"templates/Bag\" has no Image on its root"});
  EXPECT_EQ(&Assets(), store_);
}

TEST_F(AssetStoreTest, AReloadFromADocumentStandsForTheFileUntilTheFileIsReadAgain) {
  ExpectErrorLines();
  AssetStore& store = MakeFolder();
  const fs::path file = temp_.path() / "assets" / "Box.json";
  files::WriteAtomically(file, R"({"format": "template", "root": {"name": "OnDisk"}})");
  ASSERT_NE(store.LoadTemplate("Box"), nullptr);
  std::string why;
  Json edit;
  ASSERT_TRUE(ParseJson(R"({"format": "template", "root": {"name": "Edited"}})", edit, why));
  // With a document, Reload() replaces the loaded template but leaves the file alone, as the
  // ReadAll() check below shows.
  ASSERT_TRUE(store.Reload("Box", edit, why)) << why;
  EXPECT_EQ(store.LoadTemplate("Box")->name(), "Edited");
  EXPECT_EQ(files::ReadAll(file), R"({"format": "template", "root": {"name": "OnDisk"}})");
  // A document with bad data is refused, and the one before stays.
  ASSERT_TRUE(ParseJson(R"({"format": "template", "root": {"nom": "Bad"}})", edit, why));
  // "nom" is not a known key, so the reload fails and "Edited" stays in place.
  EXPECT_FALSE(store.Reload("Box", edit, why));
  EXPECT_NE(why.find("bad data"), std::string::npos) << why;
  EXPECT_EQ(store.LoadTemplate("Box")->name(), "Edited");
  // Without a document, Reload() reads the file again, which drops the edit.
  ASSERT_TRUE(store.Reload("Box", why)) << why;
  EXPECT_EQ(store.LoadTemplate("Box")->name(), "OnDisk");
}

// Ping needs Pong and Pong needs Ping, so loading must end despite the cycle, with each target
// pointing at the one shared copy of the other.
TEST_F(AssetStoreTest, TemplatesMayReferToEachOther) {
  AssetStore& store = MakeFolder();
  files::WriteAtomically(temp_.path() / "assets" / "Ping.v1.json",
                         R"({"format": "template", "root": {"name": "Ping", "components": [
                              {"type": "Probe", "fields": {"target": {"asset": "Pong"}}}]}})");
  files::WriteAtomically(temp_.path() / "assets" / "Pong.json",
                         R"({"format": "template", "root": {"name": "Pong", "components": [
                              {"type": "Probe", "fields": {"target": {"asset": "Ping.v1"}}}]}})");
  Probe* ping = store.LoadTemplate<Probe>("Ping.v1");
  ASSERT_NE(ping, nullptr) << "a dot in the name is not an extension";
  Probe* pong = store.LoadTemplate<Probe>("Pong");
  ASSERT_NE(pong, nullptr);
  EXPECT_EQ(ping->target.get(), &pong->sceneObject());
  EXPECT_EQ(pong->target.get(), &ping->sceneObject());
  EXPECT_EQ(log_.Count(), 0u);
}

// No store is added to this engine, so Assets() throws rather than logging and returning null.
TEST(AssetsWithoutStore, IsAProgrammingError) {
  testsupport::TempFolder data;
  engine::EngineOptions options;
  options.dataFolder = data.path();
  options.persistSettings = false;
  engine::Engine engine(options);
  // The local variable does not hide the namespace here: a name before "::" is looked up only
  // among namespaces and types.
  EXPECT_THROW(engine::Assets(), std::logic_error);
}

}  // namespace
}  // namespace datatest
