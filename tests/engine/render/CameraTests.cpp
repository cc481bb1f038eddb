/*
 * Checks how the main camera is picked and how points and rays pass between screen and world. Each
 * test runs on a 1000 by 2000 screen, so the centre is (500, 1000) and the aspect 0.5. A screen
 * point carries its depth along the view axis in z, which lets the two conversions undo each
 * other.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Screen.h"
#include "engine/render/Camera.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

class CameraTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Screen::SetSize(1000, 2000);
  }
  void TearDown() override {
    Screen::SetSize(1080, 1920);
    EngineTest::TearDown();
  }
  Camera& MakeCamera(const char* name, const char* tag = "MainCamera") {
    SceneObject& o = SceneObject::Create(name);
    o.SetTag(tag);
    return o.AddComponent<Camera>();
  }
};

void ExpectNear(Vector3 a, Vector3 b, float tolerance = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST_F(CameraTest, MainIsTheFirstEnabledCameraTaggedMainCamera) {
  EXPECT_EQ(Camera::main(), nullptr);
  MakeCamera("Untagged", "Untagged");
  Camera& disabled = MakeCamera("Disabled");
  disabled.SetEnabled(false);
  Camera& inactive = MakeCamera("Inactive");
  inactive.sceneObject().SetActive(false);
  EXPECT_EQ(Camera::main(), nullptr);
  Camera& first = MakeCamera("First");
  MakeCamera("Second");
  EXPECT_EQ(Camera::main(), &first);
  // Created before First but enabled after it, this camera still takes over: creation order
  // decides, not the order of enabling.
  disabled.SetEnabled(true);
  EXPECT_EQ(Camera::main(), &disabled);
}

TEST_F(CameraTest, ScreenCornersLieOnTheFrustum) {
  Camera& cam = MakeCamera("Cam");
  cam.fieldOfView = 90.f;  // tan(45) = 1: half-height 1 at depth 1, half-width 0.5 (aspect 0.5)
  EXPECT_FLOAT_EQ(cam.aspect(), 0.5f);
  struct Case {
    Vector3 screen;
    Vector3 world;
  };
  // At depth 4 the half-height is 4 and the half-width 2, so the top-right corner maps to (2, 4,
  // 4). x = 750 is half-way to the right edge: 0.5 * 0.5 * 2 = 0.5 at depth 2.
  const Case cases[] = {
      {{500.f, 1000.f, 4.f}, {0.f, 0.f, 4.f}},
      {{1000.f, 2000.f, 4.f}, {2.f, 4.f, 4.f}},
      {{0.f, 0.f, 4.f}, {-2.f, -4.f, 4.f}},  // bottom-left is the origin of screen space
      {{750.f, 1000.f, 2.f}, {0.5f, 0.f, 2.f}},
  };
  for (const Case& c : cases) {
    ExpectNear(cam.ScreenToWorldPoint(c.screen), c.world);
    ExpectNear(cam.WorldToScreenPoint(c.world), c.screen);
  }
}

TEST_F(CameraTest, RaysStartOnTheNearPlaneAndFollowTheTransform) {
  Camera& cam = MakeCamera("Cam");
  cam.nearClipPlane = 0.5f;
  cam.transform().SetPosition({1.f, 2.f, 3.f});
  cam.transform().SetRotation(Quaternion::Euler(0.f, 90.f, 0.f));  // looks along +x
  // The depth of 123 must not matter: the ray starts 0.5 along +x from the camera, at x = 1.5.
  Ray centre = cam.ScreenPointToRay({500.f, 1000.f, 123.f});
  ExpectNear(centre.origin, {1.5f, 2.f, 3.f});
  ExpectNear(centre.direction, {1.f, 0.f, 0.f});

  // Any screen point and depth survives the trip to the world and back, and its ray passes
  // through the world point.
  for (Vector3 screen :
       {Vector3(10.f, 20.f, 1.f), Vector3(900.f, 1500.f, 7.f), Vector3(333.f, 1999.f, 50.f)}) {
    Vector3 world = cam.ScreenToWorldPoint(screen);
    ExpectNear(cam.WorldToScreenPoint(world), screen, 0.05f);
    Ray ray = cam.ScreenPointToRay(screen);
    // The depths used all lie beyond the near plane at 0.5; a point on that plane would leave no
    // direction to compare.
    Vector3 toWorld = (world - ray.origin).normalized();
    ExpectNear(toWorld, ray.direction);
  }
}

TEST_F(CameraTest, PointsBehindTheCameraHaveNegativeDepth) {
  Camera& cam = MakeCamera("Cam");
  Vector3 behind = cam.WorldToScreenPoint({0.f, 0.f, -5.f});
  EXPECT_FLOAT_EQ(behind.z, -5.f);
  // Depth 0 cannot be divided by, so the screen centre is expected although the point lies 3 to
  // the side.
  Vector3 inPlane = cam.WorldToScreenPoint({3.f, 0.f, 0.f});
  EXPECT_EQ(inPlane, Vector3(500.f, 1000.f, 0.f));
}

}  // namespace
