// Each kind of bad data is reported with its file, object path, field and reason, and leaves no
// object behind.
#include <gtest/gtest.h>

#include <algorithm>

#include "DataTestTypes.h"
#include "engine/core/Files.h"
#include "engine/data/SceneFile.h"

namespace datatest {
namespace {

namespace fs = std::filesystem;

// Writes malformed scene and template files into a temporary folder, loads them through the engine
// and compares the logged error lines with the expected text. The fixture prepares the shared
// templates once per test; its Load then restarts the engine, writes one scene file, loads it and
// returns the errors. Load also compares the number of live objects before and after, using the
// count below, where an object adds one for itself and one for each of its components. A large
// table covers single faults, and separate tests cover truncated text, excessive nesting and a
// missing scene file.
size_t ObjectsIn(const Scene& scene) {
  size_t n = 0;
  scene.Visit([&](SceneObject& o) {
    n += 1 + o.components().size();
    return true;
  });
  return n;
}

class BadDataTest : public testsupport::EngineTest {
 protected:
  // The base set-up has to run first, as it prepares the engine the tests use. The templates go to
  // disk here once and outlast the engine restarts between cases, because the folder belongs to
  // the fixture and not to the engine.
  void SetUp() override {
    EngineTest::SetUp();
    RegisterDataTestTypes();
    // The override cases aim at this template: path "" is the root with its Probe, "Kid" is the
    // child, and "Nope" matches neither.
    Write("templates/Good.json",
          R"({"format": "template", "root": {"name": "Good", "components": [{"type": "Probe"}],
              "children": [{"name": "Kid"}]}})");
    // The two files close a loop in different ways: A's root is itself an instance of B, while B
    // holds A as its first child. That is why the expected cycle message places the fault at [0]
    // in CycleB.
    Write("templates/CycleA.json", R"({"format": "template", "root": {"template": "templates/CycleB"}})");
    Write("templates/CycleB.json",
          R"({"format": "template", "root": {"name": "B", "children": [{"template": "templates/CycleA"}]}})");
    // Probe registers no field called "nope", so this template fails on its own, whatever the
    // scene that uses it contains.
    Write(
        "templates/Broken.json",
        R"({"format": "template", "root": {"name": "Broken", "components": [{"type": "Probe", "fields": {"nope": 1}}]}})");
    // This file sits one level above the assets folder, exactly where "../secret" would lead. The
    // name is therefore refused for leaving the folder, and not merely because nothing exists
    // there.
    files::WriteAtomically(assets_.path().parent_path() / "secret.json", "{}");
  }

  // The parent folder is created first, so a name such as "templates/Good.json" can be written
  // into a folder that is still empty.
  void Write(const std::string& file, const std::string& text) {
    fs::create_directories((assets_.path() / file).parent_path());
    files::WriteAtomically(assets_.path() / file, text);
  }

  // Loads `sceneText` as scenes/Case.json in a fresh engine; answers the error lines.
  std::vector<std::string> Load(const std::string& sceneText) {
    RestartEngine();
    // The store is added after the restart so that it belongs to the new engine. The reference is
    // kept because the count after loading needs the store's templates.
    AssetStore& store = engine().AddSubsystem<AssetStore>(assets_.path());
    Write("scenes/Case.json", sceneText);
    RegisterSceneAsset(engine(), "scenes/Case");
    // Clearing after the set-up steps means the returned lines come from the load alone.
    log_.Clear();
    // The baseline is taken with the store already in place, so any later difference is due to the
    // load.
    size_t alive = liveness::AliveCount();
    // Index 0 is the scene registered just above, the first one in this fresh engine.
    engine().LoadSceneNow(0);
    EXPECT_EQ(engine().scene().objectCount(), 0u) << "nothing of the bad scene is left";
    // A bad scene may still have loaded a good template, which the store keeps in its own scene.
    // Those objects are added to the baseline; anything beyond them would be a leftover of the
    // failed load.
    EXPECT_EQ(liveness::AliveCount(), alive + ObjectsIn(store.templates()))
        << "only templates that loaded stay";
    return log_.Texts(LogLevel::Error);
  }

  // Wraps the text of a JSON array in a valid scene header, so that only the objects are at fault.
  // Inside the fixture and its tests this name hides the engine's Scene type.
  static std::string Scene(const std::string& objects) {
    return R"({"format": "scene", "version": 1, "objects": )" + objects + "}";
  }

  testsupport::TempFolder assets_;
};

TEST_F(BadDataTest, EachIssueNamesFileObjectFieldAndReason) {
  ExpectErrorLines();
  struct Case {
    const char* what;
    std::string text;
    // The expected issue lines in logged order, without the closing summary, which is checked
    // separately for every case.
    std::vector<std::string> lines;
  };
  // Puts the given fields on a single Probe of a root object "Hub", which is why so many expected
  // lines start with "Hub: Probe."
  auto probe = [](const std::string& fields) {
    return Scene(R"([{"name": "Hub", "components": [{"type": "Probe", "fields": )" + fields + "}]}]");
  };
  // Expected places follow a pattern: names are joined by "/", a repeated sibling name gets an
  // index (the second "Spot" under "Hall" is Hall/Spot[1]), and an object without a name is shown
  // by position, as [0]. A second Probe on one object is likewise Probe[1].
  const Case cases[] = {
      {"unknown component type",
       Scene(R"([{"name": "Hub", "components": [{"type": "Sektion"}]}])"),
       {"scenes/Case.json: Hub: components[0]: unknown component type \"Sektion\""}},
      {"not a component type",
       Scene(R"([{"name": "Hub", "components": [{"type": "Slot"}]}])"),
       {"scenes/Case.json: Hub: components[0]: \"Slot\" is not a component type"}},
      {"transform as a component",
       Scene(R"([{"name": "Hub", "components": [{"type": "Transform"}]}])"),
       {"scenes/Case.json: Hub: components[0]: the transform is written under \"transform\", not as a "
        "component"}},
      {"unknown field", probe(R"({"cont": 1})"), {"scenes/Case.json: Hub: Probe.cont: unknown field"}},
      {"wrong value type",
       probe(R"({"count": "five"})"),
       {"scenes/Case.json: Hub: Probe.count: expected an integer, got \"five\""}},
      {"integer out of range",
       probe(R"({"count": 3000000000})"),
       {"scenes/Case.json: Hub: Probe.count: 3000000000 is out of range (-2147483648 to 2147483647)"}},
      {"integer far out of range",
       probe(R"({"count": 1e300})"),
       {"scenes/Case.json: Hub: Probe.count: 1e+300 is out of range (-2147483648 to 2147483647)"}},
      {"fraction for an integer", probe(R"({"count": 2.9})"),
       {"scenes/Case.json: Hub: Probe.count: expected an integer, got 2.9"}},
      {"fraction in a list of integers", probe(R"({"numbers": [1, -0.5]})"),
       {"scenes/Case.json: Hub: Probe.numbers[1]: expected an integer, got -0.5"}},
      {"field of a record in a list",
       probe(R"({"slots": [{}, {"weight": true}]})"),
       {"scenes/Case.json: Hub: Probe.slots[1].weight: expected an integer, got true"}},
      {"unknown enum name",
       probe(R"({"mood": "Furious"})"),
       {"scenes/Case.json: Hub: Probe.mood: \"Furious\" is not a Mood (Calm, Angry, Sleepy)"}},
      {"vector of the wrong length",
       probe(R"({"offset": [1, 2]})"),
       {"scenes/Case.json: Hub: Probe.offset: expected a list of 3 numbers, got a list of 2 entries"}},
      {"second component of a type",
       Scene(
           R"([{"name": "Hub", "components": [{"type": "Probe"}, {"type": "Probe", "fields": {"flag": 1}}]}])"),
       {"scenes/Case.json: Hub: Probe[1].flag: expected true or false, got 1"}},
      {"object deep in the tree",
       Scene(R"([{"name": "Hall", "children": [{"name": "Spot"},
                 {"name": "Spot", "components": [{"type": "Probe", "fields": {"speed": "fast"}}]}]}])"),
       {"scenes/Case.json: Hall/Spot[1]: Probe.speed: expected a number, got \"fast\""}},
      {"reference that resolves to nothing",
       Scene(
           R"([{"name": "Hub", "components": [{"type": "Probe", "fields": {"target": {"path": "Hall/Nowhere"}}}]},
                 {"name": "Hall"}])"),
       {"scenes/Case.json: Hub: Probe.target: the reference to \"Hall/Nowhere\" resolves to nothing"}},
      {"reference to a missing component",
       probe(R"({"other": {"path": "Hub", "component": "Image"}})"),
       {"scenes/Case.json: Hub: Probe.other: \"Hub\" has no Image"}},
      {"reference to a component of another type",
       Scene(
           R"([{"name": "Hub", "components": [{"type": "Probe", "fields": {"other": {"path": "Hub", "component": "Image"}}},
                 {"type": "Image"}]}])"),
       {"scenes/Case.json: Hub: Probe.other: Image of \"Hub\" is not a Probe"}},
      {"reference that is not a reference",
       probe(R"({"target": "Hall"})"),
       {"scenes/Case.json: Hub: Probe.target: expected a reference ({\"path\": ...} or {\"asset\": ...}) or "
        "null, got "
        "\"Hall\""}},
      {"scene object reference naming a component",
       probe(R"({"target": {"path": "Hub", "component": "Probe"}})"),
       {"scenes/Case.json: Hub: Probe.target: a reference to a scene object names no component"}},
      {"reference to a missing template",
       probe(R"({"target": {"asset": "templates/Nope"}})"),
       {"scenes/Case.json: Hub: Probe.target: the asset \"templates/Nope\" was not found in the assets "
        "folder"}},
      {"asset name out of the folder",
       probe(R"({"target": {"asset": "../secret"}})"),
       {"scenes/Case.json: Hub: Probe.target: the asset name \"../secret\" is refused: it leaves the assets "
        "folder"}},
      {"binding to an unknown operation",
       probe(R"({"onFire": [{"target": {"path": "Hub"}, "operation": "Explode"}]})"),
       {"scenes/Case.json: Hub: Probe.onFire[0]: the operation \"Explode\" is not registered for "
        "SceneObject"}},
      {"binding argument that does not fit",
       probe(
           R"({"onFire": [{"target": {"path": "Hub", "component": "Probe"}, "operation": "SetCount", "argument": "x"}]})"),
       {"scenes/Case.json: Hub: Probe.onFire[0]: the operation \"SetCount\" takes an integer, got \"x\""}},
      {"missing name", Scene(R"([{"components": []}])"), {"scenes/Case.json: [0]: missing \"name\""}},
      {"unknown key",
       Scene(R"([{"name": "Hub", "componets": []}])"),
       {"scenes/Case.json: Hub: unknown key \"componets\""}},
      {"override of an object the template lacks",
       Scene(R"([{"template": "templates/Good", "name": "Lvl", "overrides": [{"path": "Nope"}]}])"),
       {"scenes/Case.json: Lvl: overrides[0]: no object at \"Nope\" in the template \"templates/Good\""}},
      {"override with a bad value",
       Scene(
           R"([{"template": "templates/Good", "name": "Lvl", "overrides": [{"path": "Kid", "active": "no"}]}])"),
       {"scenes/Case.json: Lvl/Kid: \"active\" is true or false, got \"no\""}},
      {"field overridden twice",
       Scene(R"([{"template": "templates/Good", "name": "Lvl", "overrides": [
                 {"path": "", "components": [{"type": "Probe", "fields": {"numbers": [1]}}]},
                 {"path": "", "components": [{"type": "Probe", "fields": {"numbers": [2]}}]}]}])"),
       {"scenes/Case.json: Lvl: Probe.numbers: the field is overridden twice"}},
      {"template with bad data",
       Scene(R"([{"template": "templates/Broken", "name": "B"}])"),
       {"templates/Broken.json: (root): Probe.nope: unknown field",
        "scenes/Case.json: B: the template \"templates/Broken\" has bad data"}},
      {"cycle of template instances",
       Scene(R"([{"template": "templates/CycleA"}])"),
       // The template built inside another leaves its line to the outermost, which names it.
       {"templates/CycleA.json: (root): the template \"templates/CycleB\" has bad data",
        "scenes/Case.json: [0]: the template \"templates/CycleA\" has bad data (templates/CycleB.json: [0]: cycle of "
        "template instances: templates/CycleA -> templates/CycleB -> templates/CycleA)"}},
      {"another kind of file",
       R"({"format": "template", "root": {"name": "X"}})",
       {"scenes/Case.json: unknown key \"root\"",
        "scenes/Case.json: \"format\" must be \"scene\", got \"template\"",
        "scenes/Case.json: a scene file needs an \"objects\" list"}},
      {"a later version",
       R"({"format": "scene", "version": 2, "objects": []})",
       {"scenes/Case.json: \"version\" 2 is not supported (this engine reads version 1)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> lines = Load(c.text);
    // Guards back() and pop_back() below, which are undefined on an empty vector. A failure here
    // ends the whole test, so later cases do not run.
    ASSERT_FALSE(lines.empty());
    // rfind with start position 0 can match only at the beginning, so this is a prefix test; the
    // rest of the summary is left open.
    EXPECT_EQ(lines.back().rfind("Scene 'Case' failed to load: scenes/Case.json has bad data", 0), 0u)
        << lines.back();
    lines.pop_back();
    // With the summary removed, the lists must match in full and in order, so an additional line
    // fails the case just as a missing one does.
    EXPECT_EQ(lines, c.lines);
  }
}

TEST_F(BadDataTest, TruncatedFileNamesTheParsePosition) {
  ExpectErrorLines();
  std::vector<std::string> lines = Load("{\"format\": \"scene\",\n \"objects\": [{\"name\": \"Hub\",");
  // Text that cannot be parsed yields the summary alone, with the parse error inside it and no
  // separate issue line.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(
      lines[0].rfind("Scene 'Case' failed to load: scenes/Case.json: parse error at line 2, column ", 0), 0u)
      << lines[0];
}

TEST_F(BadDataTest, ObjectsNestedTooDeeply) {
  ExpectErrorLines();
  std::string objects = "[]";
  // Each pass wraps the previous list as the children of a new object. Starting from an empty
  // list, 205 passes give 205 nested objects, five past the limit of 200.
  for (int i = 0; i < 205; ++i) objects = R"([{"name": "N", "children": )" + objects + "}]";
  std::vector<std::string> lines = Load(Scene(objects));
  // One issue and one summary: the levels beyond the limit do not each add a line.
  ASSERT_EQ(lines.size(), 2u);
  // The message is searched for anywhere in the line, since the place of the object is written
  // before it.
  EXPECT_NE(lines[0].find(": objects are nested too deeply (more than 200 levels)"), std::string::npos)
      << lines[0];
}

TEST_F(BadDataTest, AMissingSceneAssetLeavesAnEmptyScene) {
  ExpectErrorLines();
  // Load is bypassed because it would write a scene file, and here the registered name must have
  // none behind it.
  RegisterSceneAsset(engine(), "scenes/Nowhere");
  engine().AddSubsystem<AssetStore>(assets_.path());
  engine().LoadSceneNow(0);
  EXPECT_EQ(engine().scene().objectCount(), 0u);
  EXPECT_EQ(
      log_.Texts(LogLevel::Error),
      std::vector<std::string>{
          "Scene 'Nowhere' failed to load: the asset \"scenes/Nowhere\" was not found in the assets folder"});
}

}  // namespace
}  // namespace datatest
