// Opens a real window (skipped where there is no display; BELTWAY_REQUIRE_WINDOW=1 makes that a
// failure, as the xvfb-run entry sets it), draws a small scene for a few frames and checks the
// screenshot where each layer must show: the 3D shapes where the camera projects them, a canvas
// image at its bottom-left place, a text's ink, a GUI texture at its top-right place.
// BELTWAY_SMOKE_SCREENSHOT names a file to keep the screenshot in.

#include <SDL.h>
#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "engine/core/Files.h"
#include "engine/core/Screen.h"
#include "engine/data/AssetStore.h"
#include "engine/gl/Screenshot.h"
#include "engine/gui/Gui.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Transform.h"
#include "engine/sdl/WindowSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

class SmokeGui : public Component {
 public:
  void OnGui() override {
    const float w = static_cast<float>(Screen::width());
    Gui::DrawTexture(Rect(w - 60.f, 10.f, 50.f, 50.f), Texture2D::whiteTexture());
    Gui::Box(Rect(10.f, 10.f, 230.f, 50.f), "GUI box");
  }
};

class WindowSmokeTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    savedWidth_ = Screen::width();
    savedHeight_ = Screen::height();
    EngineTest::SetUp();
  }
  void TearDown() override {
    EngineTest::TearDown();  // the window goes with the engine
    Screen::SetSize(savedWidth_, savedHeight_);
  }

  MeshRenderer& Shape(const std::string& name, PrimitiveType type, Vector3 at, Color color) {
    SceneObject& o = SceneObject::Create(name);
    o.transform().SetPosition(at);
    auto& r = o.AddComponent<MeshRenderer>();
    r.primitive = type;
    materials_.push_back(
        std::make_unique<Material>(name, std::vector<Material::ColorProperty>{{"_BaseColor", color}}));
    r.SetSharedMaterial(Ref<Material>(*materials_.back()));
    return r;
  }

  RectTransform& Element(SceneObject& parent, const std::string& name, Rect r) {
    SceneObject& o = SceneObject::Create(name, &parent.transform());
    auto& rt = o.AddComponent<RectTransform>();
    rt.anchorMin = rt.anchorMax = rt.pivot = Vector2::zero();
    rt.anchoredPosition = r.position();
    rt.sizeDelta = r.size();
    return rt;
  }

  void BuildScene() {
    SceneObject& eye = SceneObject::Create("Main Camera");
    eye.SetTag("MainCamera");
    eye.transform().SetPosition({0.f, 5.f, -8.f});
    eye.transform().LookAt({0.f, 0.5f, 0.f});
    camera_ = &eye.AddComponent<Camera>();

    Shape("Floor", PrimitiveType::Plane, {0.f, 0.f, 0.f}, {0.55f, 0.55f, 0.6f});
    // The red cube takes its colour from a material asset, as scene data gives it ("_Color").
    std::filesystem::create_directories(assets_.path() / "materials");
    files::WriteAtomically(assets_.path() / "materials" / "Red.json",
                           R"({"format": "material", "shader": "Standard", "colors": {"_Color": [0.9, 0.1, 0.1]}})");
    auto& store = engine().AddSubsystem<AssetStore>(assets_.path());
    Shape("RedCube", PrimitiveType::Cube, {-1.6f, 0.5f, 0.f}, {0.f, 1.f, 0.f})
        .SetSharedMaterial(store.LoadObject<Material>("materials/Red"));
    Shape("BlueSphere", PrimitiveType::Sphere, {1.6f, 0.5f, 0.f}, {0.1f, 0.3f, 0.95f});
    Shape("YellowCapsule", PrimitiveType::Capsule, {0.f, 1.f, 2.f}, {0.95f, 0.85f, 0.1f});
    Shape("GreenCylinder", PrimitiveType::Cylinder, {-1.f, 1.f, 3.5f}, {0.2f, 0.8f, 0.3f})
        .transform()
        .SetLocalScale({0.6f, 0.5f, 0.6f});

    SceneObject& sparks = SceneObject::Create("Sparks");
    sparks.transform().SetPosition({1.5f, 2.f, 2.f});
    sparks.transform().SetEulerAngles({-90.f, 0.f, 0.f});
    auto& ps = sparks.AddComponent<ParticleSystem>();
    ps.startSize = 0.25f;
    ps.startSpeed = 2.f;
    ps.startColor = Color(1.f, 0.6f, 0.1f, 1.f);
    ps.burstCount = 40;
    ps.randomSeed = 7;
    ps.Play();

    SceneObject& canvas = SceneObject::Create("Canvas");
    canvas.AddComponent<RectTransform>();
    canvas.AddComponent<Canvas>();  // one canvas unit per pixel
    auto& panel = Element(canvas, "Panel", {20.f, 20.f, 100.f, 100.f}).sceneObject().AddComponent<Image>();
    panel.color = Color(1.f, 0.f, 1.f, 1.f);
    panel.shape = ImageShape::RoundedRectangle;
    panel.cornerRadius = 12.f;
    auto& dot = Element(canvas, "Dot", {140.f, 20.f, 100.f, 100.f}).sceneObject().AddComponent<Image>();
    dot.color = Color(0.f, 1.f, 1.f, 0.8f);
    dot.shape = ImageShape::Circle;
    auto& label = Element(canvas, "Label", {20.f, 140.f, 400.f, 60.f}).sceneObject().AddComponent<Text>();
    label.text = "Level <b>3</b> — go!";
    label.fontSize = 40;
    label.color = Color::white();
    label.alignment = TextAnchor::MiddleLeft;
    textBox_ = Rect(20.f, 140.f, 400.f, 60.f);

    SceneObject::Create("Gui").AddComponent<SmokeGui>();
  }

  int savedWidth_ = 0, savedHeight_ = 0;
  std::vector<std::unique_ptr<Material>> materials_;
  testsupport::TempFolder assets_;
  Camera* camera_ = nullptr;
  Rect textBox_;
};

struct Rgb {
  int r, g, b;
};
Rgb Pixel(const gl::PixelImage& image, int x, int y) {
  uint32_t p = image.At(x, y);
  return {static_cast<int>(p >> 24), static_cast<int>((p >> 16) & 255), static_cast<int>((p >> 8) & 255)};
}

TEST_F(WindowSmokeTest, DrawsEveryLayerWhereItBelongs) {
  ExpectErrorLines();  // the stale screenshot below is refused with an error line
  std::string whyNot;
  WindowSystem* window = WindowSystem::Open(engine(), {}, &whyNot);
  if (!window) {
    const char* require = std::getenv("BELTWAY_REQUIRE_WINDOW");
    if (require && std::string(require) == "1") FAIL() << "no window: " << whyNot;
    GTEST_SKIP() << "no window: " << whyNot;
  }
  ASSERT_EQ(Screen::width(), window->window().drawableWidth());
  BuildScene();
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(window->PumpEvents());
    engine().Step(window->NextFrameTime());
    if (i < 4) window->Present();
  }

  const char* keep = std::getenv("BELTWAY_SMOKE_SCREENSHOT");
  const std::filesystem::path path = keep && *keep ? std::filesystem::path(keep) : data_.path() / "smoke.png";
  ASSERT_TRUE(window->SaveScreenshot(path));
  EXPECT_EQ(window->gl().GetError(), static_cast<GLenum>(GL_NO_ERROR));
  window->Present();
  EXPECT_FALSE(window->SaveScreenshot(data_.path() / "stale.png"));  // the back buffer is gone

  int w = 0, h = 0, channels = 0;
  const std::string png = files::ReadAll(path);
  unsigned char* pixels = stbi_load_from_memory(reinterpret_cast<const unsigned char*>(png.data()),
                                                static_cast<int>(png.size()), &w, &h, &channels, 4);
  ASSERT_NE(pixels, nullptr);
  gl::PixelImage shot{w, h, std::vector<uint8_t>(pixels, pixels + static_cast<size_t>(w) * h * 4)};
  stbi_image_free(pixels);
  ASSERT_EQ(w, Screen::width());
  ASSERT_EQ(h, Screen::height());
  EXPECT_GT(gl::CountColors(shot), 100);

  // The shapes, where the camera's own projection puts their centres (rows of the PNG run down).
  auto at = [&](Vector3 world) {
    Vector3 s = camera_->WorldToScreenPoint(world);
    return Pixel(shot, static_cast<int>(s.x), h - 1 - static_cast<int>(s.y));
  };
  Rgb cube = at({-1.6f, 0.5f, 0.f}), sphere = at({1.6f, 0.5f, 0.f});
  EXPECT_GT(cube.r, 2 * (cube.g + cube.b) / 2 + 40) << cube.r << "," << cube.g << "," << cube.b;
  EXPECT_GT(sphere.b, sphere.r + 60) << sphere.r << "," << sphere.g << "," << sphere.b;
  // The background colour above the floor's far edge, at the top of the screen.
  Rgb sky = Pixel(shot, w / 2, 80);
  EXPECT_NEAR(sky.b, 120, 3);

  // The canvas image: 20..120 px from the bottom-left corner.
  Rgb panel = Pixel(shot, 70, h - 1 - 70);
  EXPECT_EQ(panel.r, 255);
  EXPECT_EQ(panel.g, 0);
  EXPECT_EQ(panel.b, 255);
  // The text leaves white ink in its box.
  int ink = 0;
  for (int y = h - static_cast<int>(textBox_.yMax()); y < h - static_cast<int>(textBox_.y); ++y)
    for (int x = static_cast<int>(textBox_.x); x < static_cast<int>(textBox_.xMax()); ++x) {
      Rgb p = Pixel(shot, x, y);
      if (p.r > 230 && p.g > 230 && p.b > 230) ++ink;
    }
  EXPECT_GT(ink, 200);
  // The GUI texture: 10..60 px from the top-right corner.
  Rgb white = Pixel(shot, w - 35, 35);
  EXPECT_EQ(white.r + white.g + white.b, 3 * 255);

  // A resize reaches the engine's screen: the 9:16 picture letterboxed inside 300 x 500.
  SDL_SetWindowSize(window->window().handle(), 300, 500);
  for (int i = 0; i < 50 && window->window().width() != 300; ++i) {
    SDL_Delay(10);
    window->PumpEvents();
  }
  EXPECT_EQ(window->window().width(), 300);
  EXPECT_EQ(Screen::width(), 281);
  EXPECT_EQ(Screen::height(), 500);

  // Closing the window is quitting.
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  EXPECT_FALSE(window->PumpEvents());
}

}  // namespace
