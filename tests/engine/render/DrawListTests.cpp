#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

class DrawListTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    SceneObject& eye = SceneObject::Create("Eye");
    eye.SetTag("MainCamera");
    eye.AddComponent<Camera>();
  }

  // Alpha picks the path a renderer takes: 1 makes it opaque, 0.5 transparent, and 0 keeps it out
  // of the list.
  MeshRenderer& Add(const char* name, PrimitiveType shape, Vector3 position, float alpha = 1.f) {
    SceneObject& o = SceneObject::Create(name);
    o.transform().SetPosition(position);
    auto& r = o.AddComponent<MeshRenderer>();
    r.primitive = shape;
    // The fixture owns the material and the renderer is given a bare pointer. Holding it by
    // unique_ptr keeps that address valid when the vector grows, and the fixture's members outlive
    // TearDown.
    auto& material = materials_.emplace_back(std::make_unique<Material>());
    material->AddColorProperty("_BaseColor", Color(1.f, 0.5f, 0.25f, alpha));
    r.SetSharedMaterial(material.get());
    return r;
  }

  std::vector<std::unique_ptr<Material>> materials_;
  DrawList list;
};

TEST_F(DrawListTest, NothingWithoutAMainCamera) {
  Add("Box", PrimitiveType::Cube, {0, 0, 5});
  // The camera's object is switched off while the box stays visible, so the empty result can only
  // come from the missing camera.
  FindSceneObject("Eye")->SetActive(false);
  EXPECT_FALSE(list.Build());
  EXPECT_EQ(list.camera(), nullptr);
  EXPECT_EQ(list.drawn(), 0u);
}

// Opaque renderers group by shape and winding; transparent ones go far to near; hidden, disabled,
// invisible and shapeless ones are left out, and come back when they are shown again.
TEST_F(DrawListTest, GroupsOpaqueByShapeAndWindingAndSortsTransparentFarToNear) {
  Add("Cube1", PrimitiveType::Cube, {0, 0, 5});
  Add("Sphere", PrimitiveType::Sphere, {0, 0, 6});
  Add("Cube2", PrimitiveType::Cube, {1, 0, 5});
  // A negative scale on one axis turns the triangles' winding round, so this cube cannot share a
  // batch with the other two.
  Add("Mirrored", PrimitiveType::Cube, {2, 0, 5}).transform().SetLocalScale({-1, 1, 1});
  Add("Near", PrimitiveType::Cube, {0, 0, 2}, 0.5f);
  Add("Far", PrimitiveType::Cube, {0, 0, 9}, 0.5f);
  Add("Mid", PrimitiveType::Sphere, {0, 0, 4}, 0.5f);
  Add("Invisible", PrimitiveType::Cube, {0, 0, 3}, 0.f);
  Add("NoShape", PrimitiveType::None, {0, 0, 3});
  MeshRenderer& disabled = Add("Disabled", PrimitiveType::Cube, {0, 0, 3});
  disabled.SetEnabled(false);
  MeshRenderer& hidden = Add("Hidden", PrimitiveType::Cube, {0, 0, 3});
  hidden.sceneObject().SetActive(false);

  ASSERT_TRUE(list.Build());
  // Four opaque (Cube1, Cube2, Mirrored, Sphere) and three transparent (Near, Mid, Far); the other
  // four are left out.
  ASSERT_EQ(list.drawn(), 7u);
  struct Expected {
    PrimitiveType shape;
    bool mirrored;
    int count;
  };
  auto check = [&](const std::vector<DrawBatch>& batches, std::vector<Expected> expected) {
    // A size mismatch leaves the lambda here, before the loop could index past the end of the
    // expected list.
    ASSERT_EQ(batches.size(), expected.size());
    for (size_t i = 0; i < batches.size(); ++i) {
      EXPECT_EQ(batches[i].shape.primitive, expected[i].shape) << i;
      EXPECT_EQ(batches[i].mirrored, expected[i].mirrored) << i;
      EXPECT_EQ(batches[i].count, expected[i].count) << i;
    }
  };
  check(list.opaqueBatches(), {{PrimitiveType::Cube, false, 2}, {PrimitiveType::Cube, true, 1},
                               {PrimitiveType::Sphere, false, 1}});
  // The order is Far at 9, Mid at 4, Near at 2. The two cubes stay in separate batches because the
  // sphere is drawn between them; merging them would break the far-to-near order.
  check(list.transparentBatches(), {{PrimitiveType::Cube, false, 1}, {PrimitiveType::Sphere, false, 1},
                                    {PrimitiveType::Cube, false, 1}});
  // A batch's first is an index into the shared instance array. Elements 12 to 14 of the model
  // matrix hold the translation, so 14 is the z of Far.
  const auto& far = list.instances()[static_cast<size_t>(list.transparentBatches()[0].first)];
  EXPECT_FLOAT_EQ(far.model[14], 9.f);
  EXPECT_FLOAT_EQ(far.color[3], 0.5f);

  disabled.SetEnabled(true);
  hidden.sceneObject().SetActive(true);
  Destroy(FindSceneObject("Cube1"));
  Engine::Current().Step(1.f / 60.f);  // the destruction is done at the frame's end
  ASSERT_TRUE(list.Build());
  // 7 + 2 shown again - 1 destroyed = 8.
  EXPECT_EQ(list.drawn(), 8u);
  hidden.sceneObject().SetActive(false);  // an object with nothing to notify: a flag-only walk
  ASSERT_TRUE(list.Build());
  EXPECT_EQ(list.drawn(), 7u);
}

// The kept matrices follow a pose changed anywhere up the chain, and the colour follows its material.
TEST_F(DrawListTest, InstanceFollowsParentPoseAndMaterial) {
  SceneObject& parent = SceneObject::Create("Parent");
  MeshRenderer& r = Add("Child", PrimitiveType::Cube, {0, 0, 0});
  r.transform().SetParent(&parent.transform(), false);
  r.transform().SetLocalPosition({1, 0, 0});
  r.transform().SetLocalScale({2, 4, 1});
  ASSERT_TRUE(list.Build());
  const DrawInstance first = list.instances().at(0);
  EXPECT_FLOAT_EQ(first.model[0], 2.f);   // the x axis, scaled
  EXPECT_FLOAT_EQ(first.model[5], 4.f);   // the y axis, scaled
  // normal is indexed as a 3 by 3 matrix, so element 4 is its y diagonal: 1 / 4 = 0.25.
  EXPECT_FLOAT_EQ(first.normal[4], 0.25f);  // the normal matrix divides by the scale
  EXPECT_FLOAT_EQ(first.model[12], 1.f);

  // Only the parent and the material change here, not the child itself, so a list that watched
  // just the renderer's own transform would keep the old matrix.
  parent.transform().SetPosition({0, 3, 0});
  parent.transform().SetRotation(Quaternion::Euler({0, 90, 0}));
  r.sharedMaterial()->SetColor("_BaseColor", Color(0.f, 1.f, 0.f, 1.f));
  ASSERT_TRUE(list.Build());
  const DrawInstance& moved = list.instances().at(0);
  EXPECT_NEAR(moved.model[12], 0.f, 1e-5f);  // (1, 0, 0) turned 90 degrees about y: (0, 0, -1)
  EXPECT_NEAR(moved.model[13], 3.f, 1e-5f);
  EXPECT_NEAR(moved.model[14], -1.f, 1e-5f);
  EXPECT_NEAR(moved.model[2], -2.f, 1e-5f);  // the x axis now points along -z
  EXPECT_FLOAT_EQ(moved.color[0], 0.f);
  EXPECT_FLOAT_EQ(moved.color[1], 1.f);
}

TEST_F(DrawListTest, ReadsTheLightAndTheLiveParticleSystemsQuads) {
  SceneObject& lamp = SceneObject::Create("Lamp");
  Light& light = lamp.AddComponent<Light>();
  SceneObject& sparks = SceneObject::Create("Sparks");
  auto& particles = sparks.AddComponent<ParticleSystem>();
  // No frame is stepped before Build, so the three particles must be live as soon as they are
  // emitted.
  particles.Emit(3);
  ASSERT_TRUE(list.Build());
  EXPECT_EQ(list.light(), &light);
  EXPECT_EQ(list.particleQuads(), 3u);
  // Each quad is written as two triangles without shared vertices: 3 * 6 = 18.
  EXPECT_EQ(list.particleVertices().size(), 18u);

  particles.SetEnabled(false);
  light.SetEnabled(false);
  // Build still succeeds with no light, particles or meshes: the camera alone is enough.
  ASSERT_TRUE(list.Build());
  EXPECT_EQ(list.light(), nullptr);
  EXPECT_EQ(list.particleQuads(), 0u);
}

// The normal matrix is the inverse-transpose of the model's 3 x 3 part, also where a turned child
// of an unevenly scaled parent is skewed; a flattened object keeps finite normals.
TEST_F(DrawListTest, NormalMatrixInvertsTheModelEvenWhenSkewedOrFlat) {
  SceneObject& parent = SceneObject::Create("Stretched");
  parent.transform().SetLocalScale({1, 3, 1});
  MeshRenderer& skewed = Add("Turned", PrimitiveType::Cube, {0, 0, 0});
  skewed.transform().SetParent(&parent.transform(), false);
  skewed.transform().SetLocalRotation(Quaternion::Euler({0, 0, 45}));
  skewed.transform().SetLocalScale({2, 1, -1});  // mirrored as well
  MeshRenderer& flat = Add("Flat", PrimitiveType::Sphere, {0, 0, 4});
  flat.transform().SetLocalScale({1, 1, 0});
  ASSERT_TRUE(list.Build());
  ASSERT_EQ(list.opaqueBatches().size(), 2u);
  const DrawBatch& cubes = list.opaqueBatches()[0];
  EXPECT_TRUE(cubes.mirrored);
  const DrawInstance& m = list.instances()[static_cast<size_t>(cubes.first)];
  // Column j of the model against column i of the normal matrix: 1 on the diagonal, else 0.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      float dot = 0.f;
      for (int k = 0; k < 3; ++k) dot += m.normal[i * 3 + k] * m.model[j * 4 + k];
      EXPECT_NEAR(dot, i == j ? 1.f : 0.f, 1e-5f) << i << ", " << j;
    }
  const DrawInstance& f = list.instances()[static_cast<size_t>(list.opaqueBatches()[1].first)];
  for (float v : f.normal) EXPECT_TRUE(std::isfinite(v));
  EXPECT_GT(std::fabs(f.normal[8]), 1.f);  // the flat axis: its normal points along z
}

// Batches come in shape order however many shapes there are, each renderer's record in its
// batch, and a renderer that changes shape moves to the other batch.
TEST_F(DrawListTest, ManyMeshesEachGetTheirBatchInShapeOrder) {
  std::vector<std::unique_ptr<Mesh>> meshes;
  std::vector<MeshRenderer*> renderers;
  for (int i = 0; i < 70; ++i) {
    Mesh& mesh = *meshes.emplace_back(std::make_unique<Mesh>());
    mesh.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    mesh.triangles = {0, 1, 2};
    for (int copy = 0; copy < 2; ++copy) {
      MeshRenderer& r = Add("Part", PrimitiveType::None, {static_cast<float>(i), static_cast<float>(copy), 5});
      r.mesh = &mesh;
      renderers.push_back(&r);
    }
  }
  Add("Box", PrimitiveType::Cube, {0, 0, 5});
  ASSERT_TRUE(list.Build());
  const std::vector<DrawBatch>& batches = list.opaqueBatches();
  ASSERT_EQ(batches.size(), 71u);
  EXPECT_EQ(batches[0].shape.primitive, PrimitiveType::Cube);
  for (size_t b = 1; b < batches.size(); ++b) {
    ASSERT_EQ(batches[b].shape.mesh, meshes[b - 1].get()) << b;
    EXPECT_EQ(batches[b].count, 2) << b;
    EXPECT_EQ(batches[b].first, batches[b - 1].first + batches[b - 1].count) << b;
    // Within the batch, in reading order: the copy at y 0 first.
    EXPECT_FLOAT_EQ(list.instances()[static_cast<size_t>(batches[b].first)].model[12], static_cast<float>(b - 1));
    EXPECT_FLOAT_EQ(list.instances()[static_cast<size_t>(batches[b].first) + 1].model[13], 1.f);
  }

  renderers[1]->mesh = meshes[2].get();  // the second copy of mesh 0 now draws mesh 2
  ASSERT_TRUE(list.Build());
  ASSERT_EQ(batches.size(), 71u);
  EXPECT_EQ(batches[1].count, 1);
  EXPECT_EQ(batches[3].count, 3);
  EXPECT_EQ(list.drawn(), 141u);
}

}  // namespace
