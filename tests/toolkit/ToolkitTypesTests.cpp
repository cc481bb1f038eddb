// The toolkit's types as scene data: the input surface and the reference scaler from a scene
// asset, and the toolkit's records as record assets.
#include <gtest/gtest.h>

#include "engine/core/Files.h"
#include "engine/data/AssetStore.h"
#include "engine/data/SceneFile.h"
#include "engine/data/TypeRegistry.h"
#include "engine/ui/CanvasScaler.h"
#include "support/UiFixture.h"
#include "toolkit/ToolkitTypes.h"
#include "toolkit/core/Easer.h"
#include "toolkit/core/ParticleData.h"
#include "toolkit/core/Ranges.h"
#include "toolkit/pooling/PoolingManager.h"
#include "toolkit/ui/InputPanel.h"

using namespace engine;
using namespace EngineExtensions;

namespace {

// Each test first writes its JSON into the temp folder, then calls Store() and loads by path
// without the ".json" ending. The toolkit's types are registered after the base set-up and before
// anything loads, since the assets name them as strings such as "InputPanel".
class ToolkitTypesTest : public testsupport::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    RegisterToolkitTypes();
  }
  void Write(const std::string& file, const std::string& text) {
    // A path such as "scenes/Input.json" needs its subfolder made first. For a file at the root
    // the parent is the temp folder itself, and creating a folder that exists is no error.
    std::filesystem::create_directories((assets_.path() / file).parent_path());
    files::WriteAtomically(assets_.path() / file, text);
  }
  // Adds a subsystem rather than looking one up, so a test calls this once and keeps the reference
  // if it needs the store again.
  AssetStore& Store() { return engine().AddSubsystem<AssetStore>(assets_.path()); }

  testsupport::TempFolder assets_;
};

TEST_F(ToolkitTypesTest, TheSurfaceAndTheScalerComeFromASceneAsset) {
  Write("scenes/Input.json", R"({"format": "scene", "version": 1, "objects": [
    {"name": "Canvas", "components": [
       {"type": "RectTransform"}, {"type": "Canvas"}, {"type": "CanvasScaler"},
       {"type": "CanvasReferenceScaler", "fields": {"mainReferenceResolution": [1000, 1500],
                                                    "matchWidthOrHeight": 1, "uiScaleMode": "ConstantPixelSize"}}],
     "children": [
       {"name": "Surface", "components": [
          {"type": "RectTransform", "fields": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}},
          {"type": "Image"},
          {"type": "InputPanel", "fields": {
             "OnPointerDownEvent": [{"target": {"path": "Marker"}, "operation": "SetActive", "argument": false}],
             "OnPointerUpEvent": [{"target": {"path": "Canvas/Surface", "component": "InputPanel"},
                                   "operation": "Disable"}]}}]}]},
    {"name": "Marker"}]})");
  // Called for its effect alone: the engine gets its store over the temp folder before the scene
  // asset is registered.
  Store();
  engine().LoadSceneNow(RegisterSceneAsset(engine(), "scenes/Input"));
  // The message after << is evaluated only when the assertion fails, so front() is never called on
  // an empty list.
  ASSERT_TRUE(log_.Texts().empty()) << log_.Texts().front();

  auto* scaler = FindSceneObject("Canvas")->GetComponent<CanvasScaler>();
  EXPECT_EQ(scaler->uiScaleMode, CanvasScaleMode::ConstantPixelSize);
  EXPECT_EQ(scaler->matchWidthOrHeight, 1.f);
  // The height-to-width fields of the asset are not kept as loaded: 1000 is multiplied by 0.5625 /
  // 0.4618, which gives about 1218.06.
  EXPECT_NEAR(scaler->referenceResolution.x, 1000.f * (1080.f / 1920.f) / 0.4618f, 0.01f);

  SceneObject* marker = FindSceneObject("Marker");
  // One tap fires both bindings: pointer down deactivates Marker and pointer up disables the
  // panel. The marker was looked up beforehand, while it was still active.
  Tap({540, 960});
  EXPECT_FALSE(marker->activeSelf());
  // The binding names the InputPanel but the check reads the Image beside it, so disabling the
  // panel has to switch that Image off as well.
  EXPECT_FALSE(InputPanel::Instance().GetComponent<Image>()->enabled()) << "Disable bound to pointer up";
}

TEST_F(ToolkitTypesTest, AScenePoolingManagerHandsOutCopiesUnderItself) {
  Write("scenes/Pooling.json", R"({"format": "scene", "version": 1, "objects": [
    {"name": "Pooling", "components": [{"type": "PoolingManager"}]}]})");
  Write("templates/Bag.json", R"({"format": "template", "root": {"name": "Bag"}})");
  AssetStore& store = Store();
  engine().LoadSceneNow(RegisterSceneAsset(engine(), "scenes/Pooling"));
  ASSERT_TRUE(log_.Texts().empty()) << log_.Texts().front();
  PoolingManager& pooling = PoolingManager::Instance();
  // Instance() must be the component loaded with the scene, not a second manager made on demand.
  EXPECT_EQ(&pooling.sceneObject(), FindSceneObject("Pooling"));
  // No pool was set up for this template, so the first request has to create it. That is the one
  // pool counted below.
  auto bag = pooling.GetObject(Ref<SceneObject>(store.LoadTemplate("templates/Bag")), Vector3(1.f, 2.f, 3.f),
                               Quaternion::identity());
  ASSERT_TRUE(bag);
  EXPECT_EQ(bag->sceneObject->transform().position(), Vector3(1.f, 2.f, 3.f));
  EXPECT_EQ(pooling.Pools().size(), 1u);
  EXPECT_TRUE(log_.Texts().empty());
}

TEST_F(ToolkitTypesTest, RecordsLoadAsRecordAssets) {
  Write("Ease.json", R"({"format": "record", "type": "Easer",
                         "fields": {"duration": 2, "easeType": "QuadraticEaseOut"}})");
  Write("Spread.json",
        R"({"format": "record", "type": "Vector3Range", "fields": {"min": [0, 1, 2], "max": [2, 3, 4]}})");
  Write("Count.json", R"({"format": "record", "type": "IntRange", "fields": {"min": 2, "max": 12}})");
  Write("templates/Sparks.json", R"({"format": "template", "root": {"name": "Sparks", "components": [
    {"type": "ParticleSystem", "fields": {"looping": false, "playOnAwake": false, "burstCount": 3}}]}})");
  Write("Confetti.json", R"({"format": "record", "type": "ParticleData",
    "fields": {"effect": {"asset": "templates/Sparks", "component": "ParticleSystem"}, "lifeTime": 0.5}})");
  AssetStore& store = Store();

  Easer* ease = store.LoadRecord<Easer>("Ease");
  ASSERT_NE(ease, nullptr);
  EXPECT_TRUE(ease->Update(1.f));  // the speed follows the loaded duration
  // One second of a duration of 2 brings the progress to 0.5, and the quadratic ease-out gives
  // -(0.5 * (0.5 - 2)) = 0.75.
  EXPECT_FLOAT_EQ(ease->InterpolatedValue(), 0.75f);
  ASSERT_NE(store.LoadRecord<Vector3Range>("Spread"), nullptr);
  EXPECT_EQ(store.LoadRecord<Vector3Range>("Spread")->Get(0.5f), Vector3(1.f, 2.f, 3.f));
  ASSERT_NE(store.LoadRecord<IntRange>("Count"), nullptr);
  // Halfway from 2 to 12 is 2 + 0.5 * 10 = 7.
  EXPECT_EQ(store.LoadRecord<IntRange>("Count")->Get(0.5f), 7);

  ParticleData* confetti = store.LoadRecord<ParticleData>("Confetti");
  ASSERT_NE(confetti, nullptr);
  // The record's reference resolves to the component inside the stored template, not to a copy.
  // CreateAndPlay makes the copy, so the template survives when the copy goes.
  EXPECT_EQ(confetti->effect.get(), store.LoadTemplate<ParticleSystem>("templates/Sparks"));
  Ref<ParticleSystem> copy = confetti->CreateAndPlay(Vector3(1.f, 0.f, 0.f), Quaternion::identity());
  ASSERT_TRUE(copy);
  // With playOnAwake false, the burst of 3 shows that CreateAndPlay itself started the system.
  EXPECT_EQ(copy->particleCount(), 3);
  Frames(40);  // lifeTime 0.5 s
  // The Ref turns false once the copy is destroyed, which nothing in the test does by hand. The 40
  // frames must therefore span more than the lifeTime.
  EXPECT_FALSE(copy);
  EXPECT_TRUE(log_.Texts().empty());
}

}  // namespace
