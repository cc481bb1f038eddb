// Material assets named by renderers in scene and template files: loaded once per store, shared by
// every renderer and copy that names them, written back by name, and refused with one clear error
// when the file is missing or broken.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Files.h"
#include "engine/data/AssetStore.h"
#include "engine/EngineTypes.h"
#include "engine/data/SceneFile.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/data/Instantiate.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

namespace fs = std::filesystem;

// Both arguments end up in the JSON unchanged: the caller puts the commas between objects, and an
// empty string gives a scene with no objects.
std::string Scene(const std::string& objects) {
  return R"({"format": "scene", "version": 1, "objects": [)" + objects + "]}";
}

// The name is set between quotes without escaping, so it must hold no quote or backslash. The
// materials text is raw JSON, brackets included, which lets a test pass null or a number as a list
// entry.
std::string Painted(const std::string& name, const std::string& materials) {
  return R"({"name": ")" + name + R"(", "components": [{"type": "MeshRenderer", "fields": {"sharedMaterials": )" +
         materials + R"(, "primitive": "Cube"}}]})";
}

// Each test gets its own assets folder with two materials and one template, and a store that reads
// from it. Tests add further files with Write and then load them by name through the store or the
// engine.
class MaterialAssetTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    RegisterEngineTypes();
    for (const char* folder : {"materials", "templates", "scenes"}) fs::create_directories(assets() / folder);
    // Paint leaves out the version key and gives _Color only three numbers, so every test that
    // loads it also relies on both being optional.
    Write("materials/Paint.json", R"({
  "format": "material",
  "shader": "Standard",
  "colors": {
    "_Color": [0.25, 0.5, 0.75],
    "_BaseColor": [1.0, 0.0, 0.5, 0.5]
  }
})");
    // An empty colors object is valid, while a file without the key is refused, as the table of
    // broken files below shows.
    Write("materials/Rim.json", R"({"format": "material", "version": 1, "shader": "Unlit", "colors": {}})");
    // The order of the slots matters to the tests below: 0 is Paint, 1 is empty and 2 is Rim.
    Write("templates/Box.json", R"({"format": "template", "version": 1, "root": )" +
                                    Painted("Box", R"(["materials/Paint", null, "materials/Rim"])") + "}");
    // The fixture only borrows the store and never deletes it.
    store_ = &engine().AddSubsystem<AssetStore>(assets());
  }

  fs::path assets() const { return temp_.path() / "assets"; }
  // The file is relative to the assets folder and carries its extension, unlike the names given to
  // the store: "materials/Paint.json" here is "materials/Paint" there.
  void Write(const std::string& file, const std::string& text) { files::WriteAtomically(assets() / file, text); }

  testsupport::TempFolder temp_;
  AssetStore* store_ = nullptr;
};

TEST_F(MaterialAssetTest, ASceneRendererHasTheAssetAndCopiesShareIt) {
  Write("scenes/Stage.json", Scene(Painted("Floor", R"(["materials/Paint"])") + ", " +
                                   R"({"name": "Skin", "components": [{"type": "SkinnedMeshRenderer", )"
                                   R"("fields": {"sharedMaterials": ["materials/Rim"]}}]})"));
  // The scene loads before the test asks the store for Paint itself, so the pointer comparison
  // below shows that the renderer and the store hold one object, whichever of them asked first.
  engine().LoadSceneNow(RegisterSceneAsset(engine(), "scenes/Stage"));
  auto* floor = FindObjectOfType<MeshRenderer>();
  ASSERT_NE(floor, nullptr) << ::testing::PrintToString(log_.Texts());
  Material* paint = store_->LoadObject<Material>("materials/Paint");
  ASSERT_NE(paint, nullptr);
  ASSERT_EQ(floor->sharedMaterials.size(), 1u);
  EXPECT_EQ(floor->sharedMaterial().get(), paint) << "loaded once, shared";
  // The name comes from the file name, without folder or extension; the JSON has no name key.
  EXPECT_EQ(paint->name(), "Paint");
  EXPECT_EQ(paint->shader(), "Standard");
  EXPECT_EQ(paint->GetColorPropertyNames(), (std::vector<std::string>{"_Color", "_BaseColor"})) << "file order";
  // Without a property name, color() reads _Color here, not _BaseColor, whose value is checked on
  // the next line.
  EXPECT_EQ(paint->color(), Color(0.25f, 0.5f, 0.75f, 1.f)) << "alpha 1 when left out";
  EXPECT_EQ(paint->GetColor("_BaseColor"), Color(1.f, 0.f, 0.5f, 0.5f));
  auto* skin = FindObjectOfType<SkinnedMeshRenderer>();
  ASSERT_NE(skin, nullptr);
  ASSERT_EQ(skin->sharedMaterials.size(), 1u);
  EXPECT_EQ(skin->sharedMaterial()->shader(), "Unlit");

  // Copies of a template share its assets, empty slots included; an instance stays private.
  MeshRenderer* box = store_->LoadTemplate<MeshRenderer>("templates/Box");
  ASSERT_NE(box, nullptr) << ::testing::PrintToString(log_.Texts());
  // Instantiate takes a component and returns the matching component of the copy, so a, b and box
  // can be compared directly.
  MeshRenderer& a = Instantiate(*box);
  MeshRenderer& b = Instantiate(*box);
  ASSERT_EQ(a.sharedMaterials.size(), 3u);
  EXPECT_EQ(a.sharedMaterials, box->sharedMaterials);
  EXPECT_EQ(b.sharedMaterials, box->sharedMaterials);
  EXPECT_EQ(a.sharedMaterials[0].get(), paint);
  EXPECT_FALSE(a.sharedMaterials[1]);
  EXPECT_EQ(a.sharedMaterials[2].get(), store_->LoadObject<Material>("materials/Rim"));
  // Reading material() gives this copy a private instance in slot 0, and the red goes there. The
  // checks that follow make sure that neither the asset nor the other two renderers naming it see
  // the change.
  a.material()->SetColor(Color::red());
  EXPECT_EQ(paint->color(), Color(0.25f, 0.5f, 0.75f, 1.f));
  EXPECT_EQ(b.sharedMaterial().get(), paint);
  EXPECT_EQ(floor->sharedMaterial().get(), paint);
  // Nothing has cleared the log since the start, so this covers the scene, the template and both
  // copies.
  EXPECT_TRUE(log_.Texts().empty()) << ::testing::PrintToString(log_.Texts());
}

TEST_F(MaterialAssetTest, TheWriterNamesTheAssetsAndReadsBackToTheSameText) {
  ExpectErrorLines();
  const std::string text =
      Scene(Painted("Belt", R"(["materials/Paint", "materials/Rim"])") + ", " + Painted("Bare", "[null]") + ", " +
            R"({"name": "Bag", "template": "templates/Box"})");
  // Reads a document into a fresh scene and writes that scene out again. The content comes from
  // the string; no file is written under the path passed along. Any issue the writer reports fails
  // the test, so both passes must be free of them.
  auto reread = [&](const std::string& document) {
    engine::Scene scene("RoundTrip", false);
    ReadSceneDocument(scene, Json::parse(document), "scenes/RoundTrip.json", store_);
    std::vector<DataIssue> issues;
    std::string written = FormatJson(WriteSceneDocument(scene, &issues, store_));
    for (const DataIssue& issue : issues) ADD_FAILURE() << issue.ToString();
    return written;
  };
  // The hand-written text may differ from the writer's layout, so it is not compared with the
  // output. The first output is read and written once more instead, and that second output must
  // equal the first character for character.
  const std::string first = reread(text);
  const Json firstJson = Json::parse(first);
  // Objects keep their order in the file: 0 is Belt, 1 is Bare and 2 is Bag.
  EXPECT_EQ(firstJson["objects"][0]["components"][0]["fields"]["sharedMaterials"],
            Json::parse(R"(["materials/Paint", "materials/Rim"])"));
  // A list holding only an empty slot is still written, since dropping it would lose the slot.
  EXPECT_EQ(firstJson["objects"][1]["components"][0]["fields"]["sharedMaterials"], Json::parse("[null]"));
  EXPECT_FALSE(firstJson["objects"][2].contains("components")) << "an instance keeps its template's materials";
  EXPECT_EQ(reread(first), first);

  // A renderer's private instance is no asset: the writer reports it and leaves it out.
  MeshRenderer& copy = Instantiate(*store_->LoadTemplate<MeshRenderer>("templates/Box"));
  // Called for its side effect: slot 0 now holds a private instance in place of Paint.
  copy.material();
  std::vector<DataIssue> issues;
  Json written = WriteTemplateDocument(copy.sceneObject(), &issues, store_);
  // The two nulls have different causes. Slot 0 held the private instance, which has no asset name
  // to write, and slot 1 was empty from the start. Only the first counts as an issue, hence
  // exactly one below. Rim keeps its index because the private instance leaves a null behind
  // rather than shortening the list.
  EXPECT_EQ(written["root"]["components"][0]["fields"]["sharedMaterials"],
            Json::parse(R"([null, null, "materials/Rim"])"));
  ASSERT_EQ(issues.size(), 1u);
  EXPECT_NE(issues[0].ToString().find("MeshRenderer.sharedMaterials[0]: the Material was not loaded from an asset"),
            std::string::npos)
      << issues[0].ToString();
}

TEST_F(MaterialAssetTest, AMissingOrBrokenMaterialIsOneClearErrorNamingFileObjectAndField) {
  ExpectErrorLines();
  struct Case {
    const char* file;      // the material file's text, or nullptr for none
    const char* material;  // the list entry that names it
    const char* error;     // the reason, after the file, the object path and the field
  };
  // In every row exactly one of file and material is nullptr. The position of a row, counted from
  // 0, is the number in its file name: the row with 1.5 is the tenth and so becomes Bad9. A row
  // inserted in the middle shifts the names after it, and the expected messages and the scene at
  // the end of the test must follow.
  const Case cases[] = {
      {nullptr, R"("materials/Missing")", R"(the asset "materials/Missing" was not found in the assets folder)"},
      {R"({"format": "material", "shader": "Standard", "colors": {)", nullptr,
       "materials/Bad1.json: parse error at line 1"},
      {R"([1, 2])", nullptr,
       R"(the asset "materials/Bad2" has bad data: materials/Bad2.json: a material file holds a JSON object, got a list)"},
      {R"({"format": "record", "shader": "Standard", "colors": {}})", nullptr,
       R"(the asset "materials/Bad3" has bad data: materials/Bad3.json: format: must be "material", got "record")"},
      {R"({"format": "material", "shader": "Standard", "colours": {}})", nullptr,
       R"(the asset "materials/Bad4" has bad data: materials/Bad4.json: colours: unknown key)"},
      {R"({"format": "material", "colors": {}})", nullptr,
       R"(the asset "materials/Bad5" has bad data: materials/Bad5.json: shader: missing)"},
      {R"({"format": "material", "shader": "", "colors": {}})", nullptr,
       R"(the asset "materials/Bad6" has bad data: materials/Bad6.json: shader: expected a shader name, got "")"},
      {R"({"format": "material", "shader": "Standard"})", nullptr,
       R"(the asset "materials/Bad7" has bad data: materials/Bad7.json: colors: missing)"},
      {R"({"format": "material", "shader": "Standard", "colors": {"_Color": [1, 0]}})", nullptr,
       R"(the asset "materials/Bad8" has bad data: materials/Bad8.json: colors._Color: expected [r, g, b] or )"
       R"([r, g, b, a], got a list)"},
      {R"({"format": "material", "shader": "Standard", "colors": {"_Color": [1, 0, 1.5]}})", nullptr,
       R"(the asset "materials/Bad9" has bad data: materials/Bad9.json: colors._Color[2]: must lie in 0..1, got 1.5)"},
      {R"({"format": "material", "shader": "Standard", "colors": {"_Color": [1, "red", 0]}})", nullptr,
       R"(the asset "materials/Bad10" has bad data: materials/Bad10.json: colors._Color[1]: expected a number, )"
       R"(got "red")"},
      {R"({"format": "material", "version": 2, "shader": "Standard", "colors": {}})", nullptr,
       R"(the asset "materials/Bad11" has bad data: materials/Bad11.json: version: must be 1, got 2)"},
      {nullptr, "42", "expected an asset name or null, got 42"},
      {nullptr, R"("../materials/Paint")", R"(the asset name "../materials/Paint" is refused: it leaves the assets folder)"},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string name = "Bad" + std::to_string(n++);
    // A row without an entry of its own names the file written for it, so row 2 gives
    // "materials/Bad2" with the quotes included.
    std::string entry = c.material ? c.material : "\"materials/" + name + "\"";
    SCOPED_TRACE(entry);
    if (c.file) Write("materials/" + name + ".json", c.file);
    // In a template, the entry second in the list of a child object.
    Write("templates/" + name + ".json",
          R"({"format": "template", "version": 1, "root": {"name": "Hall", "children": [)" +
              Painted("Belt", R"(["materials/Paint", )" + entry + "]") + "]}}");
    // Cleared before each load, so that the two lines counted below belong to this case alone.
    log_.Clear();
    EXPECT_EQ(store_->LoadTemplate("templates/" + name), nullptr);
    const std::vector<std::string> lines = log_.Texts(LogLevel::Error);
    // ASSERT leaves the whole test here, remaining cases included, because the checks below index
    // both lines.
    ASSERT_EQ(lines.size(), 2u) << ::testing::PrintToString(lines);
    // The index is 1 because the valid Paint comes first in the list. The object is given as Belt
    // alone: the root, Hall, is not part of the path.
    const std::string where = "templates/" + name + ".json: Belt: MeshRenderer.sharedMaterials[1]: ";
    EXPECT_EQ(lines[0].rfind(where + c.error, 0), 0u) << lines[0];
    EXPECT_EQ(lines[1], "The template \"templates/" + name + "\" has bad data");
  }

  // A scene naming a broken material does not load; play goes on with an empty scene.
  Write("scenes/Stage.json", Scene(Painted("Floor", R"(["materials/Bad9"])")));
  // materials/Bad9.json is still on disk from the loop above.
  log_.Clear();
  engine().LoadSceneNow(RegisterSceneAsset(engine(), "scenes/Stage"));
  EXPECT_EQ(FindObjectOfType<MeshRenderer>(), nullptr);
  EXPECT_TRUE(engine().scene().roots().empty());
  // The store has already refused this material in the loop, yet the scene gets the full reason
  // again rather than a shorter message. The last line counts the issues, here one.
  EXPECT_EQ(log_.Texts(LogLevel::Error),
            (std::vector<std::string>{
                R"(scenes/Stage.json: Floor: MeshRenderer.sharedMaterials[0]: the asset "materials/Bad9" has bad )"
                R"(data: materials/Bad9.json: colors._Color[2]: must lie in 0..1, got 1.5)",
                "Scene 'Stage' failed to load: scenes/Stage.json has bad data (1 issue)"}));
  // Frames must still run after the failed load.
  Frames(2);
}

// The materials shipped for the demo and the game all load, and the four bag colours differ
// clearly from one another and from their pads.
TEST(ShippedMaterials, LoadAndKeepTheBagColoursApart) {
  // Declared before the engine, so it is destroyed after it and the data folder exists for as long
  // as the engine does.
  testsupport::TempFolder data;
  EngineOptions options;
  options.dataFolder = data.path();
  Engine engine(options);
  LogCapture log;
  AssetStore& store = engine.AddSubsystem<AssetStore>(BELTWAY_ASSETS_DIR);
  for (const char* name : {"BagRed", "BagBlue", "BagYellow", "BagGreen", "PadRed", "PadBlue", "PadYellow",
                           "PadGreen", "Floor", "Belt", "BeltFrame", "BlackFloor", "Skin", "Shirt", "Trousers",
                           "Symbol"}) {
    const Material* m = store.LoadObject<Material>(std::string("materials/") + name);
    // The helper below dereferences what the store returns without a check. That holds because
    // this ASSERT ends the test on a missing material, and every name used further down is in this
    // list.
    ASSERT_NE(m, nullptr) << name << ": " << ::testing::PrintToString(log.Texts());
    EXPECT_EQ(m->name(), name);
    EXPECT_TRUE(m->HasProperty("_Color")) << name;
  }
  auto colour = [&](const char* name) { return store.LoadObject<Material>(std::string("materials/") + name)->color(); };
  // Sum of the differences in red, green and blue, from 0 to 3 for channels in 0..1; alpha is left
  // out. Pure red against pure blue gives 2.
  auto distance = [](Color a, Color b) {
    return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
  };
  // The weights add up to 1, so white gives 1 and a grey gives its own level.
  auto luma = [](Color c) { return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b; };
  const char* bags[] = {"BagRed", "BagBlue", "BagYellow", "BagGreen"};
  const char* pads[] = {"PadRed", "PadBlue", "PadYellow", "PadGreen"};
  // The two arrays run in parallel: index i picks a bag and the pad of the same colour. Starting j
  // at i + 1 compares each of the six pairs of bags once.
  for (int i = 0; i < 4; ++i) {
    for (int j = i + 1; j < 4; ++j) EXPECT_GT(distance(colour(bags[i]), colour(bags[j])), 0.6f) << bags[i] << bags[j];
    const Color bag = colour(bags[i]), pad = colour(pads[i]);
    EXPECT_GT(luma(pad), luma(bag) + 0.08f) << pads[i] << " is the lighter one";
  }
  // The symbol has to be close to white: even pure yellow reaches only 0.299 + 0.587 = 0.886.
  EXPECT_GT(luma(colour("Symbol")), 0.9f);
}

}  // namespace
