/*
 * Loads animator controllers as named assets, through templates and scenes as the game does. The
 * fixture builds a temporary assets folder with the shipped character controller and two bad ones,
 * and puts an AssetStore over it. The tests write small JSON documents that name a controller,
 * load them, and check the resulting objects, the sharing of one controller between copies, and
 * the exact log lines when a name or its data is bad.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/animation/Animator.h"
#include "engine/animation/PoseRig.h"
#include "engine/core/Files.h"
#include "engine/data/AssetStore.h"
#include "engine/EngineTypes.h"
#include "engine/data/SceneFile.h"
#include "engine/data/TypeRegistry.h"
#include "engine/data/Instantiate.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

namespace fs = std::filesystem;

// Another kind of object asset, to load a controller file as the wrong type.
class Palette final : public Object {
 public:
  // It ignores the JSON, so a refusal to load a controller file as a Palette must come from the
  // store's type check and not from the contents.
  static std::unique_ptr<Palette> LoadFromJson(const nlohmann::json&, std::string_view) {
    return std::make_unique<Palette>();
  }
};

// A character whose Animator names `controller` (a JSON value) and whose rig drives its parts; the
// rig names the animator at `path` (in a template, "" is the root).
std::string Hero(const std::string& controller, const std::string& path = "") {
  // The controller text is pasted in as raw JSON, so a string must bring its own quotes. That lets
  // a test also pass a number or an object. The speed of 0.5 is what halves the playback time
  // checked below.
  return R"({"name": "Hero", "components": [
      {"type": "Animator", "fields": {"controller": )" +
         controller + R"(, "speed": 0.5}},
      {"type": "PoseRig", "fields": {"animator": {"path": ")" +
         path + R"(", "component": "Animator"}}}],
    "children": [{"name": "Body", "children": [
      {"name": "Head"}, {"name": "ArmL"}, {"name": "ArmR"}, {"name": "LegL"}, {"name": "LegR"}]}]})";
}

// The rig's path stays empty here because a template has a single root; a scene has to give the
// object's name instead.
std::string HeroTemplate(const std::string& controller) {
  return R"({"format": "template", "version": 1, "root": )" + Hero(controller) + "}";
}

// An assets folder with the shipped character controller and broken ones beside it.
class AnimatorAssetTest : public testsupport::EngineTest {
 protected:
  // The base set-up comes first because the store is added to the engine it provides. The engine
  // types are registered before a test loads a document that names Animator or PoseRig.
  void SetUp() override {
    EngineTest::SetUp();
    RegisterEngineTypes();
    const fs::path assets = temp_.path() / "assets";
    fs::create_directories(assets / "animation");
    fs::create_directories(assets / "templates");
    fs::create_directories(assets / "scenes");
    fs::copy_file(fs::path(BELTWAY_ASSETS_DIR) / "animation" / "Character.controller.json",
                  assets / "animation" / "Character.controller.json");
    // This text breaks off inside an object, so it fails in the JSON parser. The next file parses
    // well and fails later, when the controller looks up its clip.
    Write("animation/Broken.controller.json", R"({"states": [{"name": "Idle",)");
    Write("animation/BadClip.controller.json", R"({"states": [{"name": "Idle", "clip": "Nope"}]})");
    Write("templates/Hero.json", HeroTemplate(R"("animation/Character.controller")"));
    store_ = &engine().AddSubsystem<AssetStore>(assets);
  }

  // The path is relative to the assets folder and includes the .json ending, which asset names
  // leave out.
  void Write(const std::string& file, const std::string& text) {
    files::WriteAtomically(temp_.path() / "assets" / file, text);
  }

  testsupport::TempFolder temp_;
  AssetStore* store_ = nullptr;
};

}  // namespace

TEST_F(AnimatorAssetTest, ASceneNamingTheCharacterControllerLoadsAndPlays) {
  Write("scenes/Stage.json", R"({"format": "scene", "version": 1, "objects": [)" +
                                 Hero(R"("animation/Character.controller")", "Hero") + "]}");
  engine().LoadSceneNow(RegisterSceneAsset(engine(), "scenes/Stage"));
  auto* animator = FindObjectOfType<Animator>();
  ASSERT_NE(animator, nullptr) << ::testing::PrintToString(log_.Texts());
  // Asking again for a name already loaded gives the same object, so comparing pointers shows that
  // the scene's animator shares it.
  const AnimatorController* character =
      store_->LoadObject<AnimatorController>("animation/Character.controller");
  ASSERT_NE(character, nullptr);
  EXPECT_EQ(animator->controller.get(), character) << "loaded once, shared";
  EXPECT_EQ(character->sourceName(), "animation/Character.controller.json");
  EXPECT_FLOAT_EQ(animator->speed, 0.5f);
  EXPECT_TRUE(animator->IsInState("Idle"));

  // The arm sits below Body and not directly below the root, so it is looked up one level at a
  // time.
  Transform* armL = animator->transform().Find("Body")->Find("ArmL");
  ASSERT_TRUE(InvokeOperation(*animator, "Play", std::string("Win")));  // as a scene binding would
  Frames(8, 0.05f);
  EXPECT_TRUE(animator->IsInState("Win"));
  EXPECT_NEAR(animator->normalizedTime(), 0.2f, 1e-4f);  // 0.4 s at half speed of a 1 s clip
  EXPECT_GT(Quaternion::Angle(armL->localRotation(), Quaternion::identity()), 100.f) << "arms up";
  EXPECT_TRUE(log_.Texts().empty()) << ::testing::PrintToString(log_.Texts());
}

TEST_F(AnimatorAssetTest, CopiesShareTheControllerAndFilesKeepItsName) {
  ExpectErrorLines();
  SceneObject* hero = store_->LoadTemplate("templates/Hero");
  ASSERT_NE(hero, nullptr) << ::testing::PrintToString(log_.Texts());
  // Instantiating a component copies the whole object it sits on, which is why the copy's PoseRig
  // can be checked below.
  Animator& a = Instantiate(*hero->GetComponent<Animator>());
  Animator& b = Instantiate(*hero->GetComponent<Animator>());
  ASSERT_TRUE(a.controller);
  EXPECT_EQ(a.controller.get(), b.controller.get());
  EXPECT_EQ(a.controller.get(), hero->GetComponent<Animator>()->controller.get());
  EXPECT_EQ(a.sceneObject().GetComponent<PoseRig>()->animator.get(), &a) << "the rig follows its copy";
  b.Play("Run");
  EXPECT_TRUE(a.IsInState("Idle")) << "one controller, separate playback";

  std::vector<DataIssue> issues;
  Json written = WriteTemplateDocument(*hero, &issues, store_);
  EXPECT_TRUE(issues.empty());
  // The file gets the asset name, without the .json ending that sourceName carries.
  EXPECT_EQ(written["root"]["components"][0]["fields"]["controller"], "animation/Character.controller");

  // A controller made in code has no asset name to write: it is left out, with an error.
  auto inCode = AnimatorController::LoadFromJson(
      nlohmann::json::parse(R"({"states": [{"name": "Idle", "clip": "CharacterIdle"}]})"), "code");
  // The animator is only handed a pointer; inCode keeps ownership and has to live until the second
  // document is written.
  a.controller = inCode.get();
  log_.Clear();
  written = WriteTemplateDocument(a.sceneObject(), &issues, store_);
  // The key must be absent altogether, not present with a null value.
  EXPECT_FALSE(written["root"]["components"][0]["fields"].contains("controller"));
  // The same list is used for both writes; it was empty after the first, so this one issue comes
  // from the second.
  ASSERT_EQ(issues.size(), 1u);
  EXPECT_EQ(
      issues[0].ToString(),
      "(root): Animator.controller: the AnimatorController was not loaded from an asset and is left out");
}

TEST_F(AnimatorAssetTest, ABadControllerIsOneClearErrorAndNoCrash) {
  ExpectErrorLines();
  struct Case {
    const char* controller;  // the field's value in the file
    const char* error;       // the reason (a prefix of it), after the file, object and field
  };
  // The cases run from a file that is missing, through one that does not parse and one with bad
  // contents, to a name that leaves the folder and values of the wrong JSON kind. The object form
  // used for component references is not accepted for an asset.
  const Case cases[] = {
      {R"("animation/Missing.controller")",
       R"(the asset "animation/Missing.controller" was not found in the assets folder)"},
      {R"("animation/Broken.controller")", "animation/Broken.controller.json: parse error at line 1"},
      {R"("animation/BadClip.controller")",
       R"(the asset "animation/BadClip.controller" has bad data: animation/BadClip.controller.json: )"
       R"(states[0].clip: no animation clip named 'Nope' is registered)"},
      {R"("../Character.controller")",
       R"(the asset name "../Character.controller" is refused: it leaves the assets folder)"},
      {"42", "expected an asset name or null, got 42"},
      {R"({"asset": "animation/Character.controller"})", "expected an asset name or null, got an object"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.controller);
    // Each case gets a file name of its own, Bad0 to Bad5, so no result can come from an earlier
    // case's template.
    const std::string name = "templates/Bad" + std::to_string(n++);
    Write(name + ".json", HeroTemplate(c.controller));
    log_.Clear();
    EXPECT_EQ(store_->LoadTemplate(name), nullptr);
    const std::vector<std::string> lines = log_.Texts(LogLevel::Error);
    // Two lines for each failure: first the field with its reason, then the store's summary. The
    // log is cleared before each load so that the count holds for one case.
    ASSERT_EQ(lines.size(), 2u) << ::testing::PrintToString(lines);
    const std::string where = name + ".json: (root): Animator.controller: ";
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test. The parse error goes on with the JSON library's own wording, which is not pinned down
    // here.
    EXPECT_EQ(lines[0].rfind(where + c.error, 0), 0u) << lines[0];
    EXPECT_EQ(lines[1], "The template \"" + name + "\" has bad data") << "the store's summary";
  }

  // Asked for directly: one line, and nothing.
  log_.Clear();
  EXPECT_EQ(store_->LoadObject<AnimatorController>("animation/Missing.controller"), nullptr);
  // This load has to succeed first: the Palette request after it then meets a controller already
  // held under that name, and the error can state its type.
  ASSERT_NE(store_->LoadObject<AnimatorController>("animation/Character.controller"), nullptr);
  EXPECT_EQ(store_->LoadObject<Palette>("animation/Character.controller"), nullptr);
  EXPECT_EQ(log_.Texts(LogLevel::Error),
            (std::vector<std::string>{
                R"(The asset "animation/Missing.controller" was not found in the assets folder)",
                R"(The asset "animation/Character.controller" is loaded as AnimatorController, not as )" +
                    TypeNameOf(typeid(Palette))}));

  // A scene that names a bad controller does not load; play goes on with an empty scene.
  Write("scenes/Stage.json", R"({"format": "scene", "version": 1, "objects": [)" +
                                 Hero(R"("animation/BadClip.controller")", "Hero") + "]}");
  log_.Clear();
  // One bad field stops the whole scene: no Hero is left without its controller, and the summary
  // line counts the issue.
  engine().LoadSceneNow(RegisterSceneAsset(engine(), "scenes/Stage"));
  EXPECT_EQ(FindObjectOfType<Animator>(), nullptr);
  EXPECT_TRUE(engine().scene().roots().empty());
  EXPECT_EQ(log_.Texts(LogLevel::Error),
            (std::vector<std::string>{
                R"(scenes/Stage.json: Hero: Animator.controller: the asset "animation/BadClip.controller" )"
                R"(has bad data: animation/BadClip.controller.json: states[0].clip: no animation clip )"
                R"(named 'Nope' is registered)",
                "Scene 'Stage' failed to load: scenes/Stage.json has bad data (1 issue)"}));
  Frames(2);
}
