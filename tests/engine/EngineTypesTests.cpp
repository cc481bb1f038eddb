// The engine's own components as scene data: a scene asset naming them, their fields and the
// operations its bindings call.
#include <gtest/gtest.h>

#include "engine/core/Files.h"
#include "engine/data/AssetStore.h"
#include "engine/EngineTypes.h"
#include "engine/data/SceneFile.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "support/EngineFixture.h"

namespace {

using namespace engine;

// Play's bindings point at Volume and Sparks, which come later in the document, so their targets
// can be resolved only after those objects exist. Several values are picked to differ from what
// the bindings set later: the image's alpha starts at 0.5 and the label reads "still".
// ParticleSystem has playOnAwake off, so particles can only come from the bound Play.
constexpr const char* kScene = R"({"format": "scene", "version": 1, "objects": [
  {"name": "Canvas", "components": [
     {"type": "RectTransform"},
     {"type": "Canvas", "fields": {"sortingOrder": 2}},
     {"type": "CanvasScaler", "fields": {"uiScaleMode": "ScaleWithScreenSize",
                                         "referenceResolution": [1080, 1920], "matchWidthOrHeight": 1}}],
   "children": [
     {"name": "Play", "components": [
        {"type": "RectTransform", "fields": {"sizeDelta": [300, 120]}},
        {"type": "Image", "fields": {"color": [1, 0, 0, 0.5], "shape": "Circle"}},
        {"type": "Button", "fields": {"onClick": [
           {"target": {"path": "Canvas/Volume", "component": "Slider"}, "operation": "SetValue", "argument": 0.75},
           {"target": {"path": "Sparks", "component": "ParticleSystem"}, "operation": "Play"},
           {"target": {"path": "Canvas/Play", "component": "Graphic"}, "operation": "SetAlpha", "argument": 1}]}}]},
     {"name": "Volume", "components": [
        {"type": "RectTransform"},
        {"type": "Slider", "fields": {"maxValue": 2, "onValueChanged": [
           {"target": {"path": "Canvas/Label", "component": "Text"}, "operation": "SetText", "argument": "moved"}]}}]},
     {"name": "Label", "components": [
        {"type": "RectTransform"},
        {"type": "Text", "fields": {"text": "still", "alignment": "MiddleCenter", "fontStyle": "Bold"}}]}]},
  {"name": "Crate", "components": [
     {"type": "RigidBody", "fields": {"mass": 3, "constraints": "FreezePositionY | FreezeRotation"}},
     {"type": "BoxCollider", "fields": {"size": [2, 1, 2], "isTrigger": true, "material": {"friction": 0.25}}}]},
  {"name": "Sparks", "components": [
     {"type": "ParticleSystem", "fields": {"playOnAwake": false, "looping": false, "burstCount": 4,
                                           "randomColors": [[0, 1, 0]]}}]},
  {"name": "Main Camera", "tag": "MainCamera", "components": [{"type": "Camera", "fields": {"fieldOfView": 50}}]}
]})";

class EngineTypesTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Has to precede the scene load, since the document refers to components by their type names.
    RegisterEngineTypes();
  }
  // The root folder of the asset store, filled by the test itself.
  testsupport::TempFolder assets_;
};

TEST_F(EngineTypesTest, ASceneAssetBuildsEngineComponentsAndBindsTheirOperations) {
  // The scenes folder is created first so that the file has a place to go. The file carries the
  // .json ending, whereas the asset is registered by its path under the root without it.
  std::filesystem::create_directories(assets_.path() / "scenes");
  files::WriteAtomically(assets_.path() / "scenes/Controls.json", kScene);
  engine().AddSubsystem<AssetStore>(assets_.path());
  engine().LoadSceneNow(RegisterSceneAsset(engine(), "scenes/Controls"));
  // The streamed text is evaluated only when the assertion fails, so front() is never called on an
  // empty list.
  ASSERT_TRUE(log_.Texts().empty()) << log_.Texts().front();

  auto* scaler = FindSceneObject("Canvas")->GetComponent<CanvasScaler>();
  EXPECT_EQ(scaler->uiScaleMode, CanvasScaleMode::ScaleWithScreenSize);
  EXPECT_EQ(scaler->referenceResolution, Vector2(1080.f, 1920.f));
  auto* body = FindSceneObject("Crate")->GetComponent<RigidBody>();
  EXPECT_EQ(body->mass, 3.f);
  // The names joined by "|" in the document become the combined flag value.
  EXPECT_EQ(body->constraints, RigidBodyConstraints::FreezePositionY | RigidBodyConstraints::FreezeRotation);
  auto* box = FindSceneObject("Crate")->GetComponent<BoxCollider>();
  EXPECT_TRUE(box->isTrigger);
  // The document gives only the friction, so the second member keeps its 0.
  EXPECT_EQ(box->material, (PhysicsMaterial{0.25f, 0.f}));
  EXPECT_EQ(box->size, Vector3(2.f, 1.f, 2.f));
  // An assertion, because the next line dereferences the camera.
  ASSERT_NE(Camera::main(), nullptr);
  EXPECT_EQ(Camera::main()->fieldOfView, 50.f);
  auto* image = FindSceneObject("Canvas/Play")->GetComponent<Image>();
  EXPECT_EQ(image->shape, ImageShape::Circle);
  auto* label = FindSceneObject("Canvas/Label")->GetComponent<Text>();
  EXPECT_EQ(label->alignment, TextAnchor::MiddleCenter);

  // The button's bindings: the slider's setter (which raises its own bound event), the effect's
  // Play, and the image's alpha through its Graphic base.
  FindSceneObject("Canvas/Play")->GetComponent<Button>()->onClick.Invoke();
  EXPECT_EQ(FindSceneObject("Canvas/Volume")->GetComponent<Slider>()->value, 0.75f);
  // The end of a chain: the click calls SetValue, the changed slider raises onValueChanged, and
  // its binding calls SetText with "moved".
  EXPECT_EQ(label->text, "moved");
  auto* sparks = FindSceneObject("Sparks")->GetComponent<ParticleSystem>();
  EXPECT_TRUE(sparks->isPlaying());
  // Equals the burstCount of 4. No frame has run since the click, so Play itself must have emitted
  // the burst.
  EXPECT_EQ(sparks->particleCount(), 4);
  // randomColors has a single entry, which makes the random pick predictable.
  EXPECT_EQ(sparks->particles().front().color, Color::green());
  // The binding names Graphic, yet the object carries an Image, so the target was found by its
  // base type. SetAlpha raised the alpha from 0.5 to 1.
  EXPECT_EQ(image->color.a, 1.f);
  // Checked again after the click, so that a binding that logs a problem while running is caught
  // as well.
  EXPECT_TRUE(log_.Texts().empty());
}

}  // namespace
