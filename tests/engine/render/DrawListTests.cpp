/*
 * Checks what a draw list gathers from the scene on each Build: batches of opaque and transparent
 * meshes, their per-instance matrices and colours, the light and the particle quads. The fixture
 * puts a main camera in the scene, and each test adds objects, builds and reads the results. Later
 * changes to the scene show only after another Build on the same list, so the tests also cover
 * what it keeps between builds.
 */
#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/render/DrawList.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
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

}  // namespace
