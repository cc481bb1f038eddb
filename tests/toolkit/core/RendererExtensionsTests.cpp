/*
 * Tests helpers that set material colours, swap a renderer's materials and read or write blend
 * shape weights. Colour and material tests build their objects locally, while the blend shape
 * tests share a face mesh with two shapes and a renderer using it. A recurring rule is what
 * happens to something that is not there: a missing property, shape or renderer is ignored
 * quietly, but a bad material index is logged. For that reason many tests end by checking the log.
 */
#include <gtest/gtest.h>

#include "engine/render/MeshRenderer.h"
#include "engine/render/Shader.h"
#include "support/EngineFixture.h"
#include "toolkit/core/RendererExtensions.h"

using namespace engine;
using EngineExtensions::RendererExtensions;

namespace {

class RendererExtensionsTest : public testsupport::EngineTest {};

// The ids are compared with a fresh lookup, since code that mixes the helper's constants with the
// engine's ids depends on both being the same.
TEST_F(RendererExtensionsTest, PropertyIdsAreTheEngines) {
  EXPECT_EQ(RendererExtensions::ColorProperty, Shader::PropertyToID("_Color"));
  EXPECT_EQ(RendererExtensions::BaseColorProperty, Shader::PropertyToID("_BaseColor"));
}

// When a material has both properties, _BaseColor alone is painted and _Color keeps its start
// value; _Color is used just when _BaseColor is absent.
TEST_F(RendererExtensionsTest, SetColorPrefersBaseColor) {
  const Color start = Color::white(), paint(0.2f, 0.4f, 0.6f, 1.f);
  struct Case {
    const char* what;
    bool hasColor, hasBase;
    Color color, base;  // afterwards
  };
  const Case cases[] = {
      {"both", true, true, start, paint},
      {"only _Color", true, false, paint, Color::clear()},
      {"only _BaseColor", false, true, Color::clear(), paint},
      {"neither", false, false, Color::clear(), Color::clear()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Material m("M");
    if (c.hasColor) m.AddColorProperty("_Color", start);
    if (c.hasBase) m.AddColorProperty("_BaseColor", start);
    RendererExtensions::SetColor(m, paint);
    // Reading a property the material lacks gives the clear colour, so the rows expecting clear
    // also show that SetColor did not add it.
    EXPECT_EQ(m.GetColor("_Color"), c.color);
    EXPECT_EQ(m.GetColor("_BaseColor"), c.base);
  }
}

TEST_F(RendererExtensionsTest, SetColorByPropertyOnlyWhereItExists) {
  Material m("M", {{"_Tint", Color::white()}});
  RendererExtensions::SetColor(m, "_Tint", Color::red());
  RendererExtensions::SetColor(m, Shader::PropertyToID("_Tint"), Color::red());
  EXPECT_EQ(m.GetColor("_Tint"), Color::red());
  // _Tint can be set by name or by id. Colours for properties the material does not declare are
  // dropped: the name list still holds _Tint alone and nothing is logged.
  RendererExtensions::SetColor(m, "_Emission", Color::blue());
  RendererExtensions::SetColor(m, RendererExtensions::ColorProperty, Color::blue());
  EXPECT_EQ(m.GetColorPropertyNames(), std::vector<std::string>{"_Tint"});
  EXPECT_TRUE(log_.Texts().empty());
}

// Reading materials() gives the renderer's own instances, which explains the "(Instance)" suffix
// in slot 0. Slot 1 holds the given material itself, so it is compared by address.
TEST_F(RendererExtensionsTest, ChangeMaterialReplacesOneInstance) {
  Material a("A"), b("B"), swap("Swap");
  MeshRenderer& r = SceneObject::Create("R").AddComponent<MeshRenderer>();
  r.sharedMaterials = {&a, &b};
  RendererExtensions::ChangeMaterial(r, &swap, 1);
  std::vector<Ref<Material>> now = r.materials();
  ASSERT_EQ(now.size(), 2u);
  EXPECT_EQ(now[0]->name(), "A (Instance)");  // read as the renderer's own instances
  EXPECT_EQ(now[1].get(), &swap);
  RendererExtensions::ChangeMaterial(r, &b);  // index 0 by default
  EXPECT_EQ(r.sharedMaterial().get(), &b);
  EXPECT_TRUE(log_.Texts().empty());
}

TEST_F(RendererExtensionsTest, ChangeMaterialOutOfRangeLogsTheIndexAndChangesNothing) {
  ExpectErrorLines();
  Material a("A"), b("B"), swap("Swap");
  MeshRenderer& r = SceneObject::Create("R").AddComponent<MeshRenderer>();
  r.sharedMaterials = {&a, &b};
  const std::vector<Ref<Material>> before = r.materials();
  // Both sides of the valid range 0..1 are tried: 2 is one past the last slot and -1 lies below
  // the first.
  for (int index : {2, -1}) {
    log_.Clear();
    RendererExtensions::ChangeMaterial(r, &swap, index);
    EXPECT_EQ(log_.Texts(LogLevel::Error),
              std::vector<std::string>{"Renderer doesn't have a material at " + std::to_string(index)});
    // The comparison is with the Refs taken before, so replacing an entry, even with an equal
    // copy, would fail.
    EXPECT_EQ(r.materials(), before);
  }
}

class BlendShapeTest : public RendererExtensionsTest {
 protected:
  void SetUp() override {
    RendererExtensionsTest::SetUp();
    // The order of adding sets the indices the tests rely on: Smile is 0 and Blink is 1.
    mesh_.AddBlendShape("Smile");
    mesh_.AddBlendShape("Blink");
    renderer_ = &SceneObject::Create("Face").AddComponent<SkinnedMeshRenderer>();
    renderer_->sharedMesh = &mesh_;
  }
  // The renderer points at this mesh, so it is a member of the fixture and stays alive for the
  // whole test body.
  Mesh mesh_{"Face"};
  SkinnedMeshRenderer* renderer_ = nullptr;
};

TEST_F(BlendShapeTest, IndexLookup) {
  // Starting at 99 shows that the output is really written. An unknown name overwrites it with -1
  // and does not leave the previous index standing.
  int index = 99;
  RendererExtensions::GetBlendShapeIndex(*renderer_, "Blink", index);
  EXPECT_EQ(index, 1);
  RendererExtensions::GetBlendShapeIndex(*renderer_, "Frown", index);
  EXPECT_EQ(index, -1);
  RendererExtensions::GetBlendShapeIndex(*renderer_, "smile", index);  // case-sensitive
  EXPECT_EQ(index, -1);
}

// Setting by index limits the weight to 0..100, setting by name stores it as given: 150 becomes
// 100 through index 1 but stays 150 through "Blink". Both getters must then read the same stored
// value.
TEST_F(BlendShapeTest, WeightsAreLimitedByIndexButNotByName) {
  struct Case {
    const char* what;
    bool byName;
    float weight;
    float stored;
  };
  const Case cases[] = {
      {"index, above", false, 150.f, 100.f}, {"index, below", false, -5.f, 0.f},
      {"index, inside", false, 42.f, 42.f},  {"name, above", true, 150.f, 150.f},
      {"name, below", true, -5.f, -5.f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.byName)
      RendererExtensions::SetBlendShapeWeight(renderer_, "Blink", c.weight);
    else
      RendererExtensions::SetBlendShapeWeight(renderer_, 1, c.weight);
    EXPECT_EQ(RendererExtensions::GetBlendShapeWeight(renderer_, 1), c.stored);
    EXPECT_EQ(RendererExtensions::GetBlendShapeWeight(renderer_, "Blink"), c.stored);
  }
}

TEST_F(BlendShapeTest, MissingShapesAndRenderersAreQuiet) {
  // A real weight is stored first, so the check of the whole list below can show that the three
  // bad writes neither changed it nor made it longer.
  RendererExtensions::SetBlendShapeWeight(renderer_, 1, 30.f);
  RendererExtensions::SetBlendShapeWeight(renderer_, 2, 50.f);
  RendererExtensions::SetBlendShapeWeight(renderer_, -1, 50.f);
  RendererExtensions::SetBlendShapeWeight(renderer_, "Frown", 50.f);
  EXPECT_EQ(RendererExtensions::GetBlendShapeWeight(renderer_, 2), 0.f);
  EXPECT_EQ(RendererExtensions::GetBlendShapeWeight(renderer_, "Frown"), 0.f);
  EXPECT_EQ(renderer_->blendShapeWeights, (std::vector<float>{0.f, 30.f}));

  Ref<SkinnedMeshRenderer> none;
  RendererExtensions::SetBlendShapeWeight(none, 0, 10.f);
  EXPECT_EQ(RendererExtensions::GetBlendShapeWeight(none, "Smile"), 0.f);

  // This Ref was valid and its renderer is then destroyed, which is a different case from the Ref
  // above that never had a target. Writes are ignored and reads give 0 in both.
  Ref<SkinnedMeshRenderer> gone(renderer_);
  DestroyImmediate(renderer_);
  RendererExtensions::SetBlendShapeWeight(gone, "Smile", 10.f);
  EXPECT_EQ(RendererExtensions::GetBlendShapeWeight(gone, 0), 0.f);

  // A renderer that exists but has no mesh has no shapes either, so index 0 is already out of
  // range.
  SkinnedMeshRenderer& noMesh = SceneObject::Create("Bare").AddComponent<SkinnedMeshRenderer>();
  RendererExtensions::SetBlendShapeWeight(&noMesh, 0, 10.f);
  EXPECT_EQ(RendererExtensions::GetBlendShapeWeight(&noMesh, "Smile"), 0.f);
  EXPECT_TRUE(log_.Texts().empty());  // the engine's own range errors are never reached
}

}  // namespace
