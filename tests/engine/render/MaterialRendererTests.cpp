/*
 * Checks how colour properties, materials and renderers behave when built directly in code,
 * without asset files. Property names map to ids, a material stores colours only for the
 * properties it was made with, and a renderer turns shared materials into private copies when they
 * are read. The renderer tests also cover how long those copies live and how blend shape weights
 * follow the mesh.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Shader.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

TEST(Shader, PropertyIdsAreStablePositiveAndDistinct) {
  int color = Shader::PropertyToID("_Color");
  int base = Shader::PropertyToID("_BaseColor");
  EXPECT_GT(color, 0);
  EXPECT_GT(base, 0);
  EXPECT_NE(color, base);
  EXPECT_EQ(Shader::PropertyToID("_Color"), color);
  EXPECT_EQ(Shader::PropertyToID(std::string("_BaseColor")), base);
  EXPECT_EQ(Shader::PropertyName(base), "_BaseColor");
  // An id that was never handed out gives an empty name.
  EXPECT_EQ(Shader::PropertyName(-3), "");
}

TEST(Material, OnlyItsOwnPropertiesTakeColours) {
  Material m("Lit", {{"_BaseColor", Color::white()}});
  m.SetColor("_Color", Color::red());  // not a property of this material
  EXPECT_FALSE(m.HasProperty("_Color"));
  // Reading a property the material lacks gives the clear colour, so HasProperty is what tells a
  // missing property from a transparent one.
  EXPECT_EQ(m.GetColor("_Color"), Color::clear());
  m.SetColor(Shader::PropertyToID("_BaseColor"), Color::blue());
  EXPECT_EQ(m.GetColor("_BaseColor"), Color::blue());

  Material copy(m);
  EXPECT_NE(copy.GetInstanceID(), m.GetInstanceID());
  EXPECT_EQ(copy.GetColorPropertyNames(), std::vector<std::string>{"_BaseColor"});
  copy.SetColor("_BaseColor", Color::green());
  EXPECT_EQ(m.GetColor("_BaseColor"), Color::blue());
}

class RendererTest : public testsupport::EngineTest {};

TEST_F(RendererTest, MaterialsAreInstancesMadeOnceAndSharedAssetsStayUntouched) {
  // Both materials live on the stack. The renderer that points to them is destroyed at the end of
  // the test, before they go out of scope.
  Material a("A", {{"_Color", Color::white()}});
  Material b("B", {{"_Color", Color::white()}});
  MeshRenderer& r = SceneObject::Create("R").AddComponent<MeshRenderer>();
  r.sharedMaterials = {&a, nullptr, &b};

  std::vector<Ref<Material>> first = r.materials();
  ASSERT_EQ(first.size(), 3u);
  EXPECT_NE(first[0].get(), &a);
  EXPECT_EQ(first[0]->name(), "A (Instance)");
  EXPECT_FALSE(first[1]);  // an empty slot stays empty
  EXPECT_TRUE(r.OwnsInstance(first[2].get()));
  EXPECT_EQ(r.materials(), first);  // a second read makes no new copies

  first[0]->SetColor(Color::red());
  EXPECT_EQ(a.color(), Color::white());

  // Replacing an instance keeps it alive while the renderer lives; it dies with the renderer.
  Ref<Material> replaced = first[0];
  r.SetMaterials({&b});
  EXPECT_TRUE(replaced);
  EXPECT_EQ(r.materials()[0].get(), &b);  // given materials are used as they are, not copied
  r.sharedMaterials = {&a};               // as scene data assigns: a shared asset, copied on read
  EXPECT_NE(r.material().get(), &a);
  DestroyImmediate(&r);
  EXPECT_FALSE(replaced);
}

TEST_F(RendererTest, SkinnedWeightsFollowTheMeshBlendShapes) {
  ExpectErrorLines();
  Mesh mesh("Face");
  EXPECT_EQ(mesh.AddBlendShape("Smile"), 0);
  EXPECT_EQ(mesh.AddBlendShape("Blink"), 1);
  EXPECT_EQ(mesh.GetBlendShapeIndex("Blink"), 1);
  // Names are matched by exact case, and -1 means not found.
  EXPECT_EQ(mesh.GetBlendShapeIndex("blink"), -1);

  SkinnedMeshRenderer& r = SceneObject::Create("Head").AddComponent<SkinnedMeshRenderer>();
  EXPECT_EQ(r.blendShapeCount(), 0);
  r.sharedMesh = &mesh;
  EXPECT_EQ(r.GetBlendShapeWeight(1), 0.f);
  r.SetBlendShapeWeight(1, 150.f);  // the engine does not limit weights
  EXPECT_EQ(r.GetBlendShapeWeight(1), 150.f);
  EXPECT_TRUE(log_.Texts(LogLevel::Error).empty());

  // Valid indices are 0 and 1. A bad index logs an error on writing and on reading alike, and the
  // read gives 0.
  r.SetBlendShapeWeight(2, 10.f);
  EXPECT_EQ(r.GetBlendShapeWeight(-1), 0.f);
  EXPECT_EQ(log_.Texts(LogLevel::Error),
            (std::vector<std::string>{"SkinnedMeshRenderer has no blend shape at index 2",
                                      "SkinnedMeshRenderer has no blend shape at index -1"}));
  // The refused write to index 2 did not lengthen the list.
  EXPECT_EQ(r.blendShapeWeights.size(), 2u);
}

}  // namespace
