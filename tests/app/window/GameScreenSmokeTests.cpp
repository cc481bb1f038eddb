// The real game scene in a real window (under xvfb-run in CTest; skipped without a display unless
// BELTWAY_REQUIRE_WINDOW=1): the last level's hall at its busiest — every queue full, the
// carrier's stack full (elementLimit + 1 bags) and 30 bags free on the belt and the floor — drawn
// for a few frames. The frame must show a picture, stay within 100 draw calls, and show the sun's
// shadow: the floor where the carrier's shadow falls is darker than with shadows switched off,
// and darker than the lit floor on the carrier's other side. BELTWAY_GAME_SCREENSHOT names a file
// to keep the screenshot in.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "engine/core/Screen.h"
#include "engine/core/Settings.h"
#include "engine/data/AssetStore.h"
#include "engine/data/Instantiate.h"
#include "engine/data/SceneFile.h"
#include "engine/input/Input.h"
#include "engine/physics/Collision.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/RenderStats.h"
#include "engine/sdl/WindowSystem.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/FloatingJoystick.h"
#include "engine/ui/RectTransform.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Text.h"
#include "game/GameTypes.h"
#include "play/Autopilot.h"
#include "game/characters/Human.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelManager.h"
#include "game/hall/Element.h"
#include "game/screens/UIManager.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

constexpr int kFreeBags = 30;
constexpr float kFrame = 1.f / 60.f;

class GameScreenSmokeTest : public testsupport::RecordingEngineTest {
 protected:
  void SetUp() override {
    savedWidth_ = Screen::width();
    savedHeight_ = Screen::height();
    RecordingEngineTest::SetUp();
    RegisterGameTypes();
    engine().AddSubsystem<AssetStore>(BELTWAY_ASSETS_DIR);
    engine().AddSubsystem<EventSystem>();
    ASSERT_EQ(RegisterSceneAsset(engine(), "scenes/Game"), 0);
  }
  void TearDown() override {
    RecordingEngineTest::TearDown();
    Screen::SetSize(savedWidth_, savedHeight_);
  }

  // Opens the window; false (the test failed, or skipped where there is no display and
  // BELTWAY_REQUIRE_WINDOW is not 1) when there is none.
  bool OpenWindow() {
    std::string whyNot;
    window_ = WindowSystem::Open(engine(), {}, &whyNot);
    if (window_) return true;
    const char* require = std::getenv("BELTWAY_REQUIRE_WINDOW");
    if (require && std::string(require) == "1") {
      ADD_FAILURE() << "no window: " << whyNot;
      return false;
    }
    [&] { GTEST_SKIP() << "no window: " << whyNot; }();
    return false;
  }

  void Frame(bool present = true) {
    ASSERT_TRUE(window_->PumpEvents());
    engine().Step(kFrame);
    if (present) window_->Present();
  }

  // A waiting bag made free in the hall at `at`, as the spawner releases one.
  Element& Release(Vector3 at) {
    GameManager& hub = GameManager::Instance();
    Element& bag = *hub.elements.front();
    hub.elements.erase(hub.elements.begin());
    bag.transform().SetParent(nullptr);
    bag.transform().SetPosition(at);
    bag.sceneObject().SetActive(true);
    hub.activeElements.push_back(&bag);
    return bag;
  }

  // The busiest hall the game can show: play started on the last level, the stack full, 30 bags
  // free. Bags beyond the level's own are copies of its first.
  void StageBusiestHall() {
    Settings::Stored().SetInt(LevelManager::PrefsLevelKey, 11);
    engine().LoadSceneNow(0);
    GameManager& hub = GameManager::Instance();
    ASSERT_TRUE(hub.human);
    Frame();
    hub.StartGame();
    Human& carrier = *hub.human;
    const size_t stack = static_cast<size_t>(carrier.elementLimit) + 1;
    ASSERT_FALSE(hub.elements.empty());
    while (hub.elements.size() < stack + kFreeBags) {
      Element& original = *hub.elements.front();
      hub.elements.push_back(&Instantiate(original, original.transform().position(), original.transform().rotation(),
                                          original.transform().parent()));
    }
    for (size_t i = 0; i < stack; ++i) {  // bumped into, one after another, as a player would
      Element& bag = Release(carrier.transform().position() + Vector3(0.f, 0.5f, 1.5f));
      Collision contact;
      contact.sceneObject = &bag.sceneObject();
      contact.collider = bag.col;
      contact.rigidBody = bag.rb;
      contact.contactCount = 1;
      carrier.OnCollisionEnter(contact);
    }
    for (int i = 0; i < kFreeBags; ++i) {  // half on the belt, half on the floor by the sections
      const bool onBelt = i % 2 == 0;
      const float along = static_cast<float>(i / 2);
      Release(onBelt ? Vector3(3.5f, 0.6f, 0.5f + along * 0.9f)
                     : Vector3(i % 4 == 1 ? -2.6f : -1.8f, 0.5f, 5.f + along * 0.5f));
    }
    ASSERT_EQ(hub.activeElements.size(), static_cast<size_t>(kFreeBags));
    for (int i = 0; i < 90; ++i) Frame();  // the pickups' hops end after 1 s
    ASSERT_EQ(carrier.elements.size(), stack);
  }

  // The frame just drawn, as read back, after saving it as a PNG at `path`.
  gl::PixelImage Shot(const std::filesystem::path& path) {
    EXPECT_TRUE(window_->SaveScreenshot(path));
    return window_->renderer().ReadBackBuffer(window_->window().drawableWidth(), window_->window().drawableHeight());
  }

  WindowSystem* window_ = nullptr;
  int savedWidth_ = 0, savedHeight_ = 0;
};

// Mean brightness (0..255) of the 5 x 5 pixels around a screen point (pixels, y up).
float Brightness(const gl::PixelImage& image, Vector2 screen) {
  const int cx = static_cast<int>(screen.x), cy = image.height - 1 - static_cast<int>(screen.y);
  float sum = 0.f;
  int n = 0;
  for (int y = cy - 2; y <= cy + 2; ++y)
    for (int x = cx - 2; x <= cx + 2; ++x) {
      if (x < 0 || y < 0 || x >= image.width || y >= image.height) continue;
      const uint32_t p = image.At(x, y);
      sum += static_cast<float>((p >> 24) + ((p >> 16) & 255) + ((p >> 8) & 255)) / 3.f;
      ++n;
    }
  return n ? sum / static_cast<float>(n) : -1.f;
}
float Brightness(const gl::PixelImage& image, const Camera& camera, Vector3 world) {
  const Vector3 s = camera.WorldToScreenPoint(world);
  return Brightness(image, Vector2(s.x, s.y));
}

// Pixels that differ by more than a little between two frames, in the screen rectangle of the
// world points a and b (pixels, y up).
int ChangedPixels(const gl::PixelImage& x, const gl::PixelImage& y, const Camera& camera, Vector3 a, Vector3 b) {
  const Vector3 sa = camera.WorldToScreenPoint(a), sb = camera.WorldToScreenPoint(b);
  int changed = 0;
  for (int py = static_cast<int>(std::min(sa.y, sb.y)); py <= static_cast<int>(std::max(sa.y, sb.y)); ++py)
    for (int px = static_cast<int>(std::min(sa.x, sb.x)); px <= static_cast<int>(std::max(sa.x, sb.x)); ++px) {
      if (px < 0 || py < 0 || px >= x.width || py >= x.height) continue;
      const uint32_t p = x.At(px, x.height - 1 - py), q = y.At(px, y.height - 1 - py);
      int d = 0;
      for (int shift : {24, 16, 8}) d += std::abs(static_cast<int>((p >> shift) & 255) - static_cast<int>((q >> shift) & 255));
      if (d > 30) ++changed;
    }
  return changed;
}

TEST_F(GameScreenSmokeTest, TheBusiestHallDrawsWithinBudgetAndCastsShadows) {
  if (!OpenWindow()) return;
  StageBusiestHall();
  if (HasFatalFailure()) return;
  Frame(false);
  const RenderStats stats = RenderStats::lastFrame();
  EXPECT_EQ(stats.drawCalls, window_->renderer().stats().drawCalls);
  EXPECT_LE(stats.drawCalls, 100) << stats.shadowDrawCalls << " shadow, " << stats.sceneDrawCalls << " scene, "
                                  << stats.particleDrawCalls << " particle, " << stats.uiDrawCalls << " UI";
  EXPECT_GT(stats.shadowDrawCalls, 0);
  EXPECT_GT(stats.meshesDrawn, 500);  // every bag, passenger and part of the hall
  const char* keep = std::getenv("BELTWAY_GAME_SCREENSHOT");
  const std::filesystem::path path = keep && *keep ? std::filesystem::path(keep) : data_.path() / "game.png";
  const gl::PixelImage lit = Shot(path);
  ASSERT_GT(lit.width, 0);
  EXPECT_EQ(window_->gl().GetError(), static_cast<GLenum>(GL_NO_ERROR));
  EXPECT_GT(gl::CountColors(lit), 500);
  window_->Present();

  Light* sun = Light::main();
  ASSERT_NE(sun, nullptr) << "the game scene has no light";
  ASSERT_NE(sun->shadows, LightShadows::None);
  sun->shadows = LightShadows::None;
  Frame(false);
  const gl::PixelImage unshadowed = Shot(data_.path() / "unshadowed.png");
  ASSERT_GT(unshadowed.width, 0);

  // Where the ray along the light through the fifth bag of the stack meets the floor (nothing but
  // floor lies there), and the floor beside the carrier on the light's side.
  const Camera& camera = *Camera::main();
  const Vector3 along = sun->transform().forward();
  ASSERT_LT(along.y, -0.1f);
  const Human& carrier = *GameManager::Instance().human;
  const Vector3 bag = carrier.elements[4]->transform().position();
  const Vector3 shadow = bag + along * (-bag.y / along.y);
  const Vector3 lightSide = carrier.transform().position() + Vector3(-1.2f, 0.f, -1.f);
  const float inShadow = Brightness(lit, camera, shadow), withoutShadows = Brightness(unshadowed, camera, shadow);
  const float litFloor = Brightness(lit, camera, lightSide);
  EXPECT_GT(inShadow, 5.f) << "off screen or black";
  EXPECT_LT(inShadow, withoutShadows * 0.8f) << "no shadow where the carrier's falls";
  EXPECT_LT(inShadow, litFloor * 0.8f) << "the shadow is not darker than the lit floor beside it";
  EXPECT_NEAR(Brightness(unshadowed, camera, lightSide), litFloor, 3.f) << "the lit floor changed with shadows";
}

// Whether two pixels (0xRRGGBBAA) differ by more than `tolerance` (0..255) in some colour channel.
bool Differs(uint32_t p, uint32_t q, int tolerance) {
  for (int shift : {24, 16, 8})
    if (std::abs(static_cast<int>((p >> shift) & 255) - static_cast<int>((q >> shift) & 255)) > tolerance) return true;
  return false;
}
// Pixels that differ so between two frames of one size.
int DifferingPixels(const gl::PixelImage& x, const gl::PixelImage& y, int tolerance) {
  int differing = 0;
  for (int py = 0; py < x.height; ++py)
    for (int px = 0; px < x.width; ++px) differing += Differs(x.At(px, py), y.At(px, py), tolerance);
  return differing;
}

// The busiest hall drawn with the round shapes cut by their size on screen, and again with every
// one in full: at most 40k triangles against far more, and the two pictures the same but for
// under 1 % of their pixels beyond a small colour tolerance. BELTWAY_GAME_SCREENSHOT keeps both
// (.detail.png, .full.png).
TEST_F(GameScreenSmokeTest, LevelOfDetailKeepsTheHallUnder40kTrianglesAndItsPictureAsItWas) {
  if (!OpenWindow()) return;
  StageBusiestHall();
  if (HasFatalFailure()) return;
  const char* keep = std::getenv("BELTWAY_GAME_SCREENSHOT");
  const auto path = [&](const char* suffix) {
    return keep && *keep ? std::filesystem::path(keep).replace_extension(suffix) : data_.path() / suffix;
  };
  Frame(false);
  const int64_t detailTriangles = RenderStats::lastFrame().triangles;
  const gl::PixelImage detail = Shot(path(".detail.png"));
  window_->renderer().SetLevelOfDetail(false);
  window_->RenderPass();  // the same moment again
  const int64_t fullTriangles = RenderStats::lastFrame().triangles;
  const gl::PixelImage full = Shot(path(".full.png"));
  window_->Present();
  window_->renderer().SetLevelOfDetail(true);
  ASSERT_GT(full.width, 0);
  ASSERT_EQ(detail.width, full.width);
  ASSERT_EQ(detail.height, full.height);

  EXPECT_LE(detailTriangles, 40000);
  EXPECT_LT(detailTriangles * 2, fullTriangles);
  const int pixels = full.width * full.height;
  const int differing = DifferingPixels(detail, full, 16);
  EXPECT_LT(differing, pixels / 100) << differing << " of " << pixels << " pixels differ";
  EXPECT_GT(DifferingPixels(detail, full, 0), 0) << "the cuts did not change: the comparison proves nothing";
  if (keep && *keep) {  // the differing pixels in white over the full picture, dimmed
    gl::PixelImage marked = full;
    for (int py = 0; py < full.height; ++py)
      for (int px = 0; px < full.width; ++px) {
        const bool differs = Differs(detail.At(px, py), full.At(px, py), 16);
        uint8_t* rgba = &marked.rgba[(static_cast<size_t>(py) * static_cast<size_t>(full.width) + static_cast<size_t>(px)) * 4];
        for (int c = 0; c < 3; ++c) rgba[c] = differs ? 255 : static_cast<uint8_t>(rgba[c] / 3);
      }
    std::string error;
    EXPECT_TRUE(gl::SavePng(path(".diff.png"), marked, error)) << error;
  }
}

}  // namespace

namespace {

// Play on the first level: the belt's ridges scroll, the joystick's ring and knob appear where
// the finger went down and where it dragged to, and the win's confetti is drawn (over the win
// panel: BELTWAY_GAME_SCREENSHOT keeps these frames too, as .play.png and .confetti.png).
TEST_F(GameScreenSmokeTest, PlayShowsTheBeltScrollingTheJoystickUnderTheFingerAndConfetti) {
  if (!OpenWindow()) return;
  Settings::Stored().SetInt(LevelManager::PrefsLevelKey, 0);
  engine().LoadSceneNow(0);
  GameManager& hub = GameManager::Instance();
  ASSERT_TRUE(hub.human);
  for (int i = 0; i < 40; ++i) Frame();  // the fade reveals the hall
  const Vector2 middle(static_cast<float>(Screen::width()) * 0.5f, static_cast<float>(Screen::height()) * 0.5f);
  Input::PushPointerDown(0, middle);
  Input::PushPointerUp(0, middle);
  Frame();
  ASSERT_FALSE(hub.elements.empty() && hub.activeElements.empty());

  // The near half of the belt, before the first bag gets there.
  const Camera& camera = *Camera::main();
  const Vector3 beltFrom(3.2f, 0.4f, 0.f), beltTo(3.8f, 0.4f, 5.f);
  Frame(false);
  const gl::PixelImage before = Shot(data_.path() / "belt-a.png");
  window_->Present();
  for (int i = 0; i < 6; ++i) Frame();
  Frame(false);
  const gl::PixelImage after = Shot(data_.path() / "belt-b.png");
  window_->Present();
  EXPECT_GT(ChangedPixels(before, after, camera, beltFrom, beltTo), 20) << "the belt's ridges do not move";

  // A thumb down low on the screen, dragged right by a third of the ring's radius.
  const Vector2 down(middle.x - 60.f, static_cast<float>(Screen::height()) * 0.25f);
  Input::PushPointerDown(1, down);
  Frame();
  RectTransform* ring = hub.human->joystick->background.get();
  ASSERT_NE(ring, nullptr);
  const float radius = ring->screenRect().width * 0.5f, drag = radius / 3.f;
  EXPECT_NEAR(ring->screenRect().center().x, down.x, 1.f);
  Input::PushPointerMove(1, down + Vector2(drag, 0.f));
  Frame();
  Frame(false);
  const char* keep = std::getenv("BELTWAY_GAME_SCREENSHOT");
  const std::filesystem::path path =
      keep && *keep ? std::filesystem::path(keep).replace_extension(".play.png") : data_.path() / "play.png";
  const gl::PixelImage held = Shot(path);
  window_->Present();
  EXPECT_GT(hub.human->joystick->Horizontal(), 0.1f);
  // Ring and knob are white and translucent: the knob's centre (at the drag) is brighter than
  // the ring's edge region, which is brighter than what it covered a moment before.
  const Vector2 ringSide = down + Vector2(-0.8f * radius, 0.f);
  EXPECT_GT(Brightness(held, down + Vector2(drag, 0.f)), Brightness(after, down + Vector2(drag, 0.f)) + 20.f);
  EXPECT_GT(Brightness(held, ringSide), Brightness(after, ringSide) + 10.f);
  Input::PushPointerUp(1, down + Vector2(drag, 0.f));
  Frame();

  ASSERT_TRUE(hub.confetti);
  hub.confetti->SetActive(true);  // as the win does, with its panel
  UIManager::Instance().ShowPanel(PanelType::Win, true);
  for (int i = 0; i < 20; ++i) Frame();
  Frame(false);
  EXPECT_EQ(RenderStats::lastFrame().particleDrawCalls, 1);
  EXPECT_GT(RenderStats::lastFrame().particlesDrawn, 10);
  if (keep && *keep) Shot(std::filesystem::path(keep).replace_extension(".confetti.png"));
}

}  // namespace

namespace {

// The colours a material can take on screen under the scene's light, by the lit shader's sum:
// colour x (ambient + light x diffuse), the ambient between its side (half way from ground to
// sky) and its upward value, the diffuse from 0 (turned away, or in shadow) to 1.
class LitColor {
 public:
  LitColor(Color material, const Light& light) {
    for (int a = 0; a <= 4; ++a)
      for (int d = 0; d <= 20; ++d) {
        const float up = 0.5f + 0.125f * static_cast<float>(a), diffuse = 0.05f * static_cast<float>(d);
        const auto channel = [&](float m, float sky, float ground, float lit) {
          const float shade = ground + (sky - ground) * up + lit * light.intensity * diffuse;
          return std::min(m * shade, 1.f) * 255.f;
        };
        shades_.push_back({channel(material.r, light.skyAmbient.r, light.groundAmbient.r, light.color.r),
                           channel(material.g, light.skyAmbient.g, light.groundAmbient.g, light.color.g),
                           channel(material.b, light.skyAmbient.b, light.groundAmbient.b, light.color.b)});
      }
  }
  // Whether a pixel (0xRRGGBBAA) is within `tolerance` (per channel, 0..255) of one of them.
  bool Matches(uint32_t pixel, float tolerance = 14.f) const {
    const float r = static_cast<float>(pixel >> 24), g = static_cast<float>((pixel >> 16) & 255),
                b = static_cast<float>((pixel >> 8) & 255);
    for (const Shade& s : shades_)
      if (std::abs(r - s.r) <= tolerance && std::abs(g - s.g) <= tolerance && std::abs(b - s.b) <= tolerance) return true;
    return false;
  }

 private:
  struct Shade {
    float r, g, b;
  };
  std::vector<Shade> shades_;
};

// A screen rectangle in whole pixels (y up), clipped to the image.
struct PixelBox {
  int x0 = 0, y0 = 0, x1 = -1, y1 = -1;  ///< inclusive
  int area() const { return std::max(0, x1 - x0 + 1) * std::max(0, y1 - y0 + 1); }
};
PixelBox Clip(float xMin, float yMin, float xMax, float yMax, const gl::PixelImage& image) {
  return {std::max(0, static_cast<int>(xMin)), std::max(0, static_cast<int>(yMin)),
          std::min(image.width - 1, static_cast<int>(xMax)), std::min(image.height - 1, static_cast<int>(yMax))};
}
// The screen box of the world box `centre` +- `half`, as the camera projects its corners.
PixelBox Project(const Camera& camera, Vector3 centre, Vector3 half, const gl::PixelImage& image) {
  float xMin = 1e9f, yMin = 1e9f, xMax = -1e9f, yMax = -1e9f;
  for (int corner = 0; corner < 8; ++corner) {
    const Vector3 p = centre + Vector3(corner & 1 ? half.x : -half.x, corner & 2 ? half.y : -half.y,
                                       corner & 4 ? half.z : -half.z);
    const Vector3 s = camera.WorldToScreenPoint(p);
    xMin = std::min(xMin, s.x), xMax = std::max(xMax, s.x), yMin = std::min(yMin, s.y), yMax = std::max(yMax, s.y);
  }
  return Clip(xMin, yMin, xMax, yMax, image);
}
// Pixels in the box for which `counts` holds.
template <class Predicate>
int Count(const gl::PixelImage& image, PixelBox box, Predicate counts) {
  int n = 0;
  for (int y = box.y0; y <= box.y1; ++y)
    for (int x = box.x0; x <= box.x1; ++x)
      if (counts(image.At(x, image.height - 1 - y))) ++n;
  return n;
}
float Luma(uint32_t p) {
  return 0.299f * static_cast<float>(p >> 24) + 0.587f * static_cast<float>((p >> 16) & 255) +
         0.114f * static_cast<float>((p >> 8) & 255);
}
// The colour of the first material of the first mesh renderer on the object or under it.
Color MaterialColor(const SceneObject& object) {
  const auto renderers = object.GetComponentsInChildren<MeshRenderer>(true);
  EXPECT_FALSE(renderers.empty() || renderers.front()->sharedMaterials.empty()) << object.name();
  if (renderers.empty() || renderers.front()->sharedMaterials.empty() || !renderers.front()->sharedMaterials[0])
    return Color::clear();
  return renderers.front()->sharedMaterials[0]->color();
}

// Level 1 played by the autopilot in the window, as `--autoplay` plays it, until bags of both of
// its colours are out in the hall; then the frame is kept (BELTWAY_GAME_SCREENSHOT with
// .autoplay.png) and read: not blank, within 100 draw calls, and each thing where the camera puts
// it, told apart by its material's colour as the scene's light can shade it: the belt's surface,
// the carrier's head among the floor, bags of at least two colours, and the remaining-bag count as
// bright glyphs over its dark backing.
TEST_F(GameScreenSmokeTest, AutoplayOnTheFirstLevelShowsTheHallWhereTheCameraPutsIt) {
  if (!OpenWindow()) return;
  Settings::Stored().SetInt(LevelManager::PrefsLevelKey, 0);
  engine().LoadSceneNow(0);
  engine().AddSubsystem<Autopilot>().retryOnLoss = true;
  GameManager& hub = GameManager::Instance();
  ASSERT_TRUE(hub.human);
  Human& carrier = *hub.human;
  // The bags out of their sections: free in the hall or carried.
  const auto bagsOut = [&] {
    std::vector<Element*> out;
    for (auto& free : hub.activeElements)
      if (free) out.push_back(&*free);
    for (auto& carried : carrier.elements)
      if (carried) out.push_back(&*carried);
    return out;
  };
  const auto colorsOut = [&] {
    std::vector<std::string> tags;
    for (Element* bag : bagsOut())
      if (std::find(tags.begin(), tags.end(), bag->sceneObject().tag()) == tags.end())
        tags.push_back(bag->sceneObject().tag());
    return tags.size();
  };
  int frames = 0;
  for (; frames < 1200 && colorsOut() < 2; ++frames) Frame();  // 20 s of game time at most
  ASSERT_GE(colorsOut(), 2u) << "after " << frames << " frames";
  ASSERT_FALSE(hub.levelEnded());
  Frame(false);

  const RenderStats stats = RenderStats::lastFrame();
  EXPECT_LE(stats.drawCalls, 100) << stats.shadowDrawCalls << " shadow, " << stats.sceneDrawCalls << " scene, "
                                  << stats.particleDrawCalls << " particle, " << stats.uiDrawCalls << " UI";
  const char* keep = std::getenv("BELTWAY_GAME_SCREENSHOT");
  const gl::PixelImage shot =
      Shot(keep && *keep ? std::filesystem::path(keep).replace_extension(".autoplay.png") : data_.path() / "autoplay.png");
  ASSERT_GT(shot.width, 0);
  EXPECT_GT(gl::CountColors(shot), 500) << "a blank frame";

  const Camera& camera = *Camera::main();
  const Light& light = *Light::main();
  const auto find = [&](std::string_view name) {
    SceneObject* found = nullptr;
    for (Transform* root : engine().scene().roots())
      if (Transform* t = root->Find(name); t && !found) found = &t->sceneObject();
    EXPECT_NE(found, nullptr) << name;
    return found;
  };
  SceneObject* floorObject = find("Floor/Mesh");
  SceneObject* beltSurface = find("BeltStraight/Surface");
  ASSERT_TRUE(floorObject && beltSurface);
  const LitColor floorColor(MaterialColor(*floorObject), light);

  // The belt: the middle of its surface's top, between its near end and the screen's top edge.
  {
    const Transform& t = beltSurface->transform();
    const LitColor belt(MaterialColor(*beltSurface), light);
    const Vector3 size = t.lossyScale();
    const PixelBox box = Project(camera, t.TransformPoint(Vector3(0.f, 0.5f, 0.f)),
                                 Vector3(size.x * 0.25f, 0.f, size.z * 0.5f), shot);
    ASSERT_GT(box.area(), 500) << "the belt is off screen";
    const int match = Count(shot, box, [&](uint32_t p) { return belt.Matches(p); });
    EXPECT_GT(match, box.area() / 3) << "belt pixels in " << box.area();
  }
  // The carrier: the pixels its materials (those the floor's shades do not already explain: its
  // hat, skin and trousers) shade, around where it stands.
  {
    std::vector<LitColor> own;
    for (MeshRenderer* part : carrier.sceneObject().GetComponentsInChildren<MeshRenderer>(true)) {
      if (part->sharedMaterials.empty() || !part->sharedMaterials[0]) continue;
      const Color c = part->sharedMaterials[0]->color();
      const auto mid = [](float channel) { return static_cast<uint32_t>(std::min(channel * 0.9f, 1.f) * 255.f); };
      if (!floorColor.Matches(mid(c.r) << 24 | mid(c.g) << 16 | mid(c.b) << 8 | 255u)) own.emplace_back(c, light);
    }
    ASSERT_GE(own.size(), 2u);
    const PixelBox box = Project(camera, carrier.transform().position() + Vector3(0.f, 1.1f, 0.f), Vector3(0.7f, 1.1f, 0.7f), shot);
    const int match = Count(shot, box, [&](uint32_t p) {
      return !floorColor.Matches(p) && std::any_of(own.begin(), own.end(), [&](const LitColor& c) { return c.Matches(p); });
    });
    EXPECT_GT(match, 30) << "carrier pixels in " << box.area();
  }
  // The bags: each colour counted in its own bags' boxes, not where the floor's shades explain it.
  {
    std::map<std::string, int> seen;
    for (Element* bag : bagsOut()) {
      const LitColor paint(MaterialColor(bag->sceneObject()), light);
      const PixelBox box = Project(camera, bag->transform().position(), Vector3(0.5f, 0.5f, 0.5f), shot);
      seen[bag->sceneObject().tag()] += Count(shot, box, [&](uint32_t p) { return paint.Matches(p) && !floorColor.Matches(p); });
    }
    int shown = 0;
    std::string counts;
    for (const auto& [tag, pixels] : seen) {
      shown += pixels >= 30;
      counts += tag + " " + std::to_string(pixels) + " ";
    }
    EXPECT_GE(shown, 2) << counts;
  }
  // The remaining-bag count: its text says how many bags wait, and its rectangle holds bright
  // glyph pixels over a darker backing.
  {
    SceneObject* countObject = engine().scene().Find("Canvas/GameplayPanel/BagCounter/RemainingBagText");
    ASSERT_NE(countObject, nullptr);
    Text* count = countObject->GetComponent<Text>();
    ASSERT_NE(count, nullptr);
    EXPECT_EQ(count->text, std::to_string(hub.elements.size()));
    const Rect r = count->GetComponent<RectTransform>()->screenRect();
    const PixelBox box = Clip(r.xMin(), r.yMin(), r.xMax(), r.yMax(), shot);
    ASSERT_GT(box.area(), 1000) << "the count is off screen";
    const int bright = Count(shot, box, [](uint32_t p) { return Luma(p) > 220.f; });
    const int dark = Count(shot, box, [](uint32_t p) { return Luma(p) < 90.f; });
    EXPECT_GT(bright, box.area() / 50) << "glyph pixels in " << box.area() << ", " << dark << " dark";
    EXPECT_GT(dark, box.area() / 3) << "backing pixels in " << box.area();
  }
}

}  // namespace
