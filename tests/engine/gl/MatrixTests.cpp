#include <gtest/gtest.h>

#include "engine/core/Screen.h"
#include "engine/gl/Matrix4.h"
#include "engine/gl/PrimitiveMeshes.h"
#include "engine/render/Camera.h"
#include "engine/scene/Transform.h"
#include "support/EngineFixture.h"

using namespace engine;
using engine::gl::Matrix3;
using engine::gl::Matrix4;

namespace {

class RendererMatrices : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    w_ = Screen::width();
    h_ = Screen::height();
    EngineTest::SetUp();
  }
  void TearDown() override {
    EngineTest::TearDown();
    Screen::SetSize(w_, h_);
  }
  int w_ = 0, h_ = 0;
};

// What the window draws must land where the camera's own maths (rays, WorldToScreenPoint) say, or
// taps would hit things beside where they are drawn.
TEST_F(RendererMatrices, ProjectionAgreesWithTheCameraScreenMapping) {
  struct Case {
    int width, height;
    Vector3 eye, euler;
    float fov;
    Vector3 point;
  };
  const Case cases[] = {
      {1080, 1920, {0, 0, 0}, {0, 0, 0}, 60.f, {1.f, 2.f, 10.f}},
      {540, 960, {0, 6, -9}, {35, 0, 0}, 50.f, {-2.f, 0.5f, 1.f}},
      {1920, 1080, {3, 2, 1}, {10, -70, 5}, 75.f, {-4.f, 1.f, 2.f}},
  };
  for (const Case& c : cases) {
    Screen::SetSize(c.width, c.height);
    SceneObject& o = SceneObject::Create("Eye");
    o.transform().SetPosition(c.eye);
    o.transform().SetEulerAngles(c.euler);
    Camera& camera = o.AddComponent<Camera>();
    camera.fieldOfView = c.fov;
    const Matrix4 vp =
        Matrix4::CameraProjection(c.fov, camera.aspect(), camera.nearClipPlane, camera.farClipPlane) *
        Matrix4::CameraView(c.eye, o.transform().rotation());
    const Vector3 ndc = vp.MultiplyPoint(c.point);
    const Vector3 screen = camera.WorldToScreenPoint(c.point);
    EXPECT_NEAR((ndc.x + 1.f) * 0.5f * static_cast<float>(c.width), screen.x, 0.05f);
    EXPECT_NEAR((ndc.y + 1.f) * 0.5f * static_cast<float>(c.height), screen.y, 0.05f);

    // Depth runs -1 at the near plane to 1 at the far one.
    const Vector3 forward = o.transform().forward();
    EXPECT_NEAR(vp.MultiplyPoint(c.eye + forward * camera.nearClipPlane).z, -1.f, 1e-4f);
    EXPECT_NEAR(vp.MultiplyPoint(c.eye + forward * camera.farClipPlane).z, 1.f, 1e-3f);
  }
}

// The renderer culls with clockwise front faces: a shape's outside, seen through the camera, must
// come out clockwise on the screen.
TEST(RendererWinding, OutsideFacesProjectClockwise) {
  const gl::MeshData quad = gl::BuildPrimitive(PrimitiveType::Quad);  // faces -z, towards the camera
  const Matrix4 vp = Matrix4::CameraProjection(60.f, 0.5f, 0.3f, 100.f) *
                     Matrix4::CameraView({0, 0, -3}, Quaternion::identity());
  for (size_t t = 0; t < quad.indices.size(); t += 3) {
    Vector3 a = vp.MultiplyPoint(quad.positions[quad.indices[t]]);
    Vector3 b = vp.MultiplyPoint(quad.positions[quad.indices[t + 1]]);
    Vector3 c = vp.MultiplyPoint(quad.positions[quad.indices[t + 2]]);
    float signedArea = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);  // > 0: anticlockwise
    EXPECT_LT(signedArea, 0.f);
  }
}

TEST(RendererTransforms, NormalsStayPerpendicularUnderUnevenScale) {
  const Quaternion rotation = Quaternion::Euler(20.f, 40.f, -10.f);
  const Vector3 scale(3.f, 0.5f, 1.5f);
  const Matrix4 model = Matrix4::TRS({1, 2, 3}, rotation, scale);
  const Matrix3 normals = Matrix3::Normal(rotation, scale);
  const Vector3 normal = Vector3(1, 1, 0).normalized();  // of the plane x + y = 0
  const Vector3 tangent = Vector3(1, -1, 0);
  const Vector3 worldTangent = model.MultiplyPoint(tangent) - model.MultiplyPoint(Vector3::zero());
  EXPECT_NEAR(Vector3::Dot(normals * normal, worldTangent), 0.f, 1e-5f);
  EXPECT_LT(Matrix4::TRS({}, rotation, {-1, 1, 1}).Determinant3(), 0.f);  // a mirror flips the winding

  const Matrix4 pixels = Matrix4::PixelProjection(200.f, 100.f);
  EXPECT_TRUE(Vector3::Distance(pixels.MultiplyPoint({0, 0, 0}), {-1, 1, 0}) < 1e-6f);
  EXPECT_TRUE(Vector3::Distance(pixels.MultiplyPoint({200, 100, 0}), {1, -1, 0}) < 1e-6f);
}

}  // namespace

namespace {

// The shadow map's projection: the light's box fills clip space, corners to corners, and a
// triangle keeps its winding (no axis is flipped).
TEST(RendererTransforms, OrthographicMapsItsBoxOntoClipSpace) {
  const Vector3 lo(-3.f, 1.f, 2.f), hi(5.f, 4.f, 12.f);
  const Matrix4 box = Matrix4::Orthographic(lo, hi);
  for (int corner = 0; corner < 8; ++corner) {
    const Vector3 p((corner & 1) ? hi.x : lo.x, (corner & 2) ? hi.y : lo.y, (corner & 4) ? hi.z : lo.z);
    const Vector3 clip = box.MultiplyPoint(p);
    EXPECT_NEAR(clip.x, (corner & 1) ? 1.f : -1.f, 1e-5f) << corner;
    EXPECT_NEAR(clip.y, (corner & 2) ? 1.f : -1.f, 1e-5f) << corner;
    EXPECT_NEAR(clip.z, (corner & 4) ? 1.f : -1.f, 1e-5f) << corner;
  }
  EXPECT_GT(box.Determinant3(), 0.f);
}

}  // namespace
