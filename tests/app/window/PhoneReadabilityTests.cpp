// The game read at phone size: the real scene in a 360 x 640 window (its own CTest entry,
// app.PhoneReadability, under xvfb-run; skipped without a display unless BELTWAY_REQUIRE_WINDOW=1).
//   - every text shown on the tap-to-play panel, in play and on the win and lose panels is at least 14 px tall and stands at
//     least 4.5:1 (relative luminance, as the web's contrast guidelines reckon it) against what is
//     behind it: the frame is drawn with the texts, without them, and with them all white and all
//     black (which gives each pixel's glyph coverage whatever lies behind), and each glyph's core
//     pixels are compared with the same pixels drawn without the text;
//   - the carrier and the bags' top symbols, projected through the scene's camera, cover at least
//     16 x 16 px and 12 x 12 px wherever they stand in the hall (the carrier at each corner of its
//     floor rectangle, a bag of each colour at both ends of the belt and at the far floor corner);
//   - the debug overlay (the frame counter, the level's name and the value rows) covers none of the
//     counters at the top of the play screen, and the value rows' texts stand out 4.5:1 too;
//   - the playable area stays inside the picture and below the counters at the top wherever the
//     carrier stands, and with the carrier at the far edge that edge is near the top of the
//     picture (not a third of the screen of empty background above it).
// At the same size the pause button at the top pauses the window as Escape does, and a tap resumes.
// BELTWAY_READABILITY_SCREENSHOTS names a folder that keeps the frames looked at.

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/Screen.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/data/AssetStore.h"
#include "engine/data/SceneFile.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/sdl/WindowSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "debug/GUIDebugger.h"
#include "engine/gui/Gui.h"
#include "game/GameTypes.h"
#include "game/characters/Human.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelManager.h"
#include "game/hall/Element.h"
#include "game/screens/UIManager.h"
#include "gamedebug/GameDebugTools.h"
#include "gamedebug/GameDebugTypes.h"
#include "gamedebug/GameScene.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

constexpr float kFrame = 1.f / 60.f;
constexpr int kWidth = 360, kHeight = 640;
constexpr float kMinTextPixels = 14.f;
constexpr double kMinContrast = 4.5;
constexpr float kMinSymbolPixels = 12.f;
constexpr float kMinCarrierPixels = 16.f;

// Relative luminance of an sRGB pixel (0xRRGGBBAA).
double Luminance(uint32_t p) {
  auto channel = [](uint32_t v) {
    const double c = static_cast<double>(v & 255u) / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(p >> 24) + 0.7152 * channel(p >> 16) + 0.0722 * channel(p >> 8);
}
double Contrast(double a, double b) { return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05); }
int Difference(uint32_t p, uint32_t q) {
  int d = 0;
  for (int shift : {24, 16, 8}) d += std::abs(static_cast<int>((p >> shift) & 255) - static_cast<int>((q >> shift) & 255));
  return d;
}

// A screen box in pixels (y up).
struct Box {
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  void Add(Vector3 s) { x0 = std::min(x0, s.x), y0 = std::min(y0, s.y), x1 = std::max(x1, s.x), y1 = std::max(y1, s.y); }
  float width() const { return x1 - x0; }
  float height() const { return y1 - y0; }
};
// The screen box of the parts' unit primitives (each spans -0.5..0.5 on every axis) under `root`.
Box ProjectParts(const Camera& camera, const SceneObject& root) {
  Box box;
  for (MeshRenderer* part : root.GetComponentsInChildren<MeshRenderer>(true))
    for (int corner = 0; corner < 8; ++corner)
      box.Add(camera.WorldToScreenPoint(part->transform().TransformPoint(
          Vector3(corner & 1 ? 0.5f : -0.5f, corner & 2 ? 0.5f : -0.5f, corner & 4 ? 0.5f : -0.5f))));
  return box;
}

class PhoneReadabilityTest : public testsupport::RecordingEngineTest {
 protected:
  void SetUp() override {
    savedWidth_ = Screen::width();
    savedHeight_ = Screen::height();
    RecordingEngineTest::SetUp();
    RegisterGameDebugTypes();
    engine().AddSubsystem<AssetStore>(BELTWAY_ASSETS_DIR);
    engine().AddSubsystem<EventSystem>();
    ASSERT_EQ(RegisterGameScene(engine(), "scenes/Game", /*debugTools=*/true), 0);
  }
  void TearDown() override {
    RecordingEngineTest::TearDown();
    Screen::SetSize(savedWidth_, savedHeight_);
  }

  bool OpenWindow() {
    WindowOptions options;
    options.width = kWidth;
    options.height = kHeight;
    options.resizable = false;
    std::string whyNot;
    window_ = WindowSystem::Open(engine(), options, &whyNot);
    if (window_) {
      EXPECT_EQ(Screen::width(), kWidth) << "a display that shrank the window";
      return Screen::width() == kWidth;
    }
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
  void Seconds(float s) {
    for (int i = 0; i < static_cast<int>(s / kFrame + 0.5f); ++i) Frame();
  }
  gl::PixelImage Shot(const std::string& name) {
    Frame(false);
    gl::PixelImage image = window_->renderer().ReadBackBuffer(window_->window().drawableWidth(), window_->window().drawableHeight());
    if (const char* keep = std::getenv("BELTWAY_READABILITY_SCREENSHOTS"); keep && *keep) {
      std::filesystem::create_directories(keep);
      EXPECT_TRUE(window_->SaveScreenshot(std::filesystem::path(keep) / (name + ".png")));
    }
    window_->Present();
    return image;
  }
  SceneObject& Canvas() {
    SceneObject* canvas = engine().scene().Find("Canvas");
    EXPECT_NE(canvas, nullptr);
    return *canvas;
  }

  // Every text the player sees now: size in pixels, and contrast of its glyphs' cores against the
  // same pixels drawn without any text. Answers how many texts were measured.
  int CheckTexts(const std::string& moment) {
    const float scale = Canvas().GetComponent<engine::Canvas>()->scaleFactor();
    std::vector<Text*> shown;
    for (Text* text : Canvas().GetComponentsInChildren<Text>(false))
      if (text->isActiveAndEnabled() && !text->text.empty() && text->color.a > 0.f) shown.push_back(text);
    const float held = Time::timeScale();
    Time::SetTimeScale(0.f);  // the same picture each time, the texts changed
    const gl::PixelImage with = Shot(moment + "-texts");
    // Each glyph's coverage, whatever lies behind it: drawn white and drawn black, a pixel differs
    // by its coverage times full scale.
    std::vector<Color> colours;
    for (Text* text : shown) colours.push_back(text->color);
    for (Text* text : shown) text->color = Color(1.f, 1.f, 1.f, 1.f);
    const gl::PixelImage white = Shot(moment + "-white");
    for (Text* text : shown) text->color = Color(0.f, 0.f, 0.f, 1.f);
    const gl::PixelImage black = Shot(moment + "-black");
    for (size_t i = 0; i < shown.size(); ++i) shown[i]->color = colours[i];
    for (Text* text : shown) text->SetEnabled(false);
    const gl::PixelImage without = Shot(moment + "-no-texts");
    for (Text* text : shown) text->SetEnabled(true);
    Time::SetTimeScale(held);

    for (Text* text : shown) {
      const std::string name = moment + " '" + text->text + "'";
      EXPECT_GE(static_cast<float>(text->fontSize) * scale, kMinTextPixels) << name;
      const Rect r = text->GetComponent<RectTransform>()->screenRect();
      const int x0 = std::max(0, static_cast<int>(r.xMin())), x1 = std::min(with.width - 1, static_cast<int>(r.xMax()));
      const int y0 = std::max(0, static_cast<int>(r.yMin())), y1 = std::min(with.height - 1, static_cast<int>(r.yMax()));
      // Glyph cores: the pixels the text covers (nearly) fully.
      std::vector<double> ratios;
      for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
          const int row = with.height - 1 - y;
          if (Difference(white.At(x, row), black.At(x, row)) < 3 * 255 * 8 / 10) continue;
          ratios.push_back(Contrast(Luminance(with.At(x, row)), Luminance(without.At(x, row))));
        }
      if (ratios.size() < 10) {
        ADD_FAILURE() << name << " draws next to nothing where it stands (" << ratios.size() << " glyph pixels)";
        continue;
      }
      std::sort(ratios.begin(), ratios.end());
      const double low = ratios[ratios.size() / 20];  // all but the worst twentieth
      EXPECT_GE(low, kMinContrast) << name << " over " << ratios.size() << " glyph pixels";
    }
    return static_cast<int>(shown.size());
  }

  // The screen rectangles of what the play screen shows at the top: the gameplay panel's parts
  // and the pause control.
  std::vector<Rect> Counters() {
    std::vector<Rect> out;
    for (const char* path : {"GameplayPanel", "InputPanel/PauseButton"}) {
      Transform* root = Canvas().transform().Find(path);
      EXPECT_NE(root, nullptr) << path;
      if (!root) continue;
      for (RectTransform* rect : root->sceneObject().GetComponentsInChildren<RectTransform>(false))
        if (&rect->sceneObject() != &root->sceneObject() || std::string(path) != "GameplayPanel")
          out.push_back(rect->screenRect());
    }
    return out;
  }

  WindowSystem* window_ = nullptr;
  int savedWidth_ = 0, savedHeight_ = 0;
};

bool Overlap(const Rect& a, const Rect& b) {
  return a.xMin() < b.xMax() && b.xMin() < a.xMax() && a.yMin() < b.yMax() && b.yMin() < a.yMax();
}

TEST_F(PhoneReadabilityTest, EveryTextIsLargeAndStandsOutOnTheTapToPlayPanelAndInPlay) {
  if (!OpenWindow()) return;
  Settings::Stored().SetInt(LevelManager::PrefsLevelKey, 2);
  engine().LoadSceneNow(0);
  Seconds(0.8f);  // the fade has revealed the hall
  EXPECT_GE(CheckTexts("tap-to-play"), 5);  // title, subtitle, level, tap, hint
  const Vector2 middle(kWidth * 0.5f, kHeight * 0.5f);
  Input::PushPointerDown(0, middle);
  Input::PushPointerUp(0, middle);
  Seconds(4.f);  // bags out on the belt, the carrier waiting by the sections
  EXPECT_GE(CheckTexts("play"), 3);  // level, count, its label
  for (const PanelType end : {PanelType::Win, PanelType::Lose}) {
    UIManager::Instance().UpdateLevelTexts();
    UIManager::Instance().ShowPanel(end, true);
    EXPECT_GE(CheckTexts(end == PanelType::Win ? "win" : "lose"), 2);  // the level line, the button
  }
}

TEST_F(PhoneReadabilityTest, TheCarrierTheSymbolsAndThePlayableAreaFitThePhone) {
  if (!OpenWindow()) return;
  Settings::Stored().SetInt(LevelManager::PrefsLevelKey, 8);  // four sections, the hall full height
  engine().LoadSceneNow(0);
  Seconds(0.8f);
  GameManager& hub = GameManager::Instance();
  ASSERT_TRUE(hub.human);
  Human& carrier = *hub.human;
  const Camera& camera = *Camera::main();
  const Vector4 floor = carrier.limits;

  // The lowest edge of the counters at the top of the play screen.
  SceneObject* gameplay = Canvas().transform().Find("GameplayPanel") ? &Canvas().transform().Find("GameplayPanel")->sceneObject() : nullptr;
  ASSERT_NE(gameplay, nullptr);
  gameplay->SetActive(true);
  Frame();
  float hudBottom = static_cast<float>(kHeight);
  for (RectTransform* rect : gameplay->GetComponentsInChildren<RectTransform>(false))
    if (rect != gameplay->GetComponent<RectTransform>()) hudBottom = std::min(hudBottom, rect->screenRect().yMin());
  ASSERT_LT(hudBottom, static_cast<float>(kHeight));

  // A bag of each colour, at rest and square to the hall.
  std::vector<Element*> bags;
  for (const std::string colour : {"Red", "Blue", "Yellow", "Green"})
    for (const Ref<Element>& bag : hub.elements)
      if (bag && bag->sceneObject().CompareTag(colour)) {
        bags.push_back(&*bag);
        break;
      }
  ASSERT_EQ(bags.size(), 4u);

  const Vector3 corners[] = {{floor.x, 0.f, floor.z}, {floor.y, 0.f, floor.z}, {floor.x, 0.f, floor.w}, {floor.y, 0.f, floor.w}};
  for (const Vector3& at : corners) {
    carrier.transform().SetPosition(at);
    Frame();  // the camera follows
    const std::string where = "the carrier at " + std::to_string(at.x) + "," + std::to_string(at.z);
    // Its figure (every part but the ring on the floor).
    Box figure;
    for (MeshRenderer* part : carrier.sceneObject().GetComponentsInChildren<MeshRenderer>(true))
      if (part->transform().parent() && part->transform().parent()->sceneObject().name() != "Ring") {
        const Box one = ProjectParts(camera, part->sceneObject());
        figure.Add(Vector3(one.x0, one.y0, 0.f));
        figure.Add(Vector3(one.x1, one.y1, 0.f));
      }
    EXPECT_GE(figure.width(), kMinCarrierPixels) << where;
    EXPECT_GE(figure.height(), kMinCarrierPixels) << where;
    // Every corner of the floor rectangle, and the carrier's head, in the picture below the counters.
    for (const Vector3& corner : corners) {
      const Vector3 s = camera.WorldToScreenPoint(corner);
      EXPECT_TRUE(s.x >= 0.f && s.x <= kWidth && s.y >= 0.f && s.y <= hudBottom)
          << where << ": the floor corner " << corner.x << "," << corner.z << " shows at " << s.x << "," << s.y;
    }
    const Vector3 head = camera.WorldToScreenPoint(at + Vector3(0.f, 2.2f, 0.f));
    EXPECT_LE(head.y, hudBottom) << where << ": the carrier's head is under the counters";
    if (at.z == floor.w) {
      const Vector3 far = camera.WorldToScreenPoint(at);
      EXPECT_GE(far.y, hudBottom - 0.25f * kHeight) << where << ": empty picture above the hall's far edge";
    }

    // The bags' top symbols where a bag can lie: both ends of the belt and the far floor corners.
    for (const Vector3& spot : {Vector3(3.5f, 0.75f, 13.f), Vector3(3.5f, 0.75f, -1.f), Vector3(floor.x, 0.35f, floor.w),
                                Vector3(floor.y, 0.35f, floor.w)})
      for (Element* bag : bags) {
        bag->transform().SetPosition(spot);
        bag->transform().SetRotation(Quaternion::identity());
        Transform* symbol = bag->transform().Find("SymbolTop");
        ASSERT_NE(symbol, nullptr) << bag->sceneObject().tag();
        const Box box = ProjectParts(camera, symbol->sceneObject());
        EXPECT_GE(box.width(), kMinSymbolPixels) << bag->sceneObject().tag() << " at " << spot.x << "," << spot.z << ", " << where;
        EXPECT_GE(box.height(), kMinSymbolPixels) << bag->sceneObject().tag() << " at " << spot.x << "," << spot.z << ", " << where;
      }
  }
}

TEST_F(PhoneReadabilityTest, TheDebugOverlayCoversNoCounterAndItsRowsRead) {
  if (!OpenWindow()) return;
  Settings::Stored().SetInt(LevelManager::PrefsLevelKey, 2);
  engine().LoadSceneNow(0);
  Seconds(0.8f);
  const Vector2 middle(kWidth * 0.5f, kHeight * 0.5f);
  Input::PushPointerDown(0, middle);
  Input::PushPointerUp(0, middle);
  Seconds(1.f);
  GameDebugTools* tools = engine().scene().FindObjectOfType<GameDebugTools>();
  ASSERT_NE(tools, nullptr);
  tools->Open();
  Frame();
  // The value rows' square, at the top right.
  const Vector2 square(kWidth - EngineExtensions::GUIDebugger::Size * 0.5f, kHeight - EngineExtensions::GUIDebugger::Size * 0.5f);
  Input::PushPointerDown(3, square);
  Input::PushPointerUp(3, square);
  Seconds(0.2f);
  ASSERT_TRUE(tools->valueDebugger && tools->valueDebugger->isOpen());
  const std::vector<Rect> counters = Counters();
  ASSERT_GE(counters.size(), 4u);

  SceneObject* overlay = tools->debugCanvas.get();
  ASSERT_NE(overlay, nullptr);
  for (const char* name : {"FrameCounter", "FrameCounterLevel"}) {
    Transform* part = overlay->transform().Find(name);
    ASSERT_NE(part, nullptr) << name;
    const Rect r = part->sceneObject().GetComponent<RectTransform>()->screenRect();
    for (const Rect& counter : counters) EXPECT_FALSE(Overlap(r, counter)) << name << " covers a counter";
  }

  // The rows as the last GUI pass drew them (GUI space: y down from the top).
  Time::SetTimeScale(0.f);
  GuiStyle& label = Gui::skin().label;
  const Color held = label.textColor;
  const gl::PixelImage with = Shot("debug-rows");
  std::vector<Rect> rows;
  for (const GuiDrawCommand& command : Gui::drawList())
    if (command.kind == GuiDrawKind::Label && !command.text.empty())
      rows.emplace_back(command.rect.x, static_cast<float>(kHeight) - command.rect.yMax(), command.rect.width, command.rect.height);
  ASSERT_GE(rows.size(), 10u) << "five rows of two labels";
  label.textColor = Color(1.f, 1.f, 1.f, 1.f);
  const gl::PixelImage white = Shot("debug-rows-white");
  label.textColor = Color(0.f, 0.f, 0.f, 1.f);
  const gl::PixelImage black = Shot("debug-rows-black");
  label.textColor = Color(0.f, 0.f, 0.f, 0.f);
  const gl::PixelImage without = Shot("debug-rows-none");
  label.textColor = held;
  for (const Rect& r : rows) {
    for (const Rect& counter : counters) EXPECT_FALSE(Overlap(r, counter)) << "a value row covers a counter";
    std::vector<double> ratios;
    for (int y = std::max(0, static_cast<int>(r.yMin())); y <= std::min(kHeight - 1, static_cast<int>(r.yMax())); ++y)
      for (int x = std::max(0, static_cast<int>(r.xMin())); x <= std::min(kWidth - 1, static_cast<int>(r.xMax())); ++x) {
        const int row = with.height - 1 - y;
        if (Difference(white.At(x, row), black.At(x, row)) < 3 * 255 * 8 / 10) continue;
        ratios.push_back(Contrast(Luminance(with.At(x, row)), Luminance(without.At(x, row))));
      }
    ASSERT_GE(ratios.size(), 10u);
    std::sort(ratios.begin(), ratios.end());
    EXPECT_GE(ratios[ratios.size() / 20], kMinContrast) << "a value row at " << r.x << "," << r.y;
  }
}

// A left click at window point (x, y), y down, as the mouse gives it.
void Click(int x, int y) {
  for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
  }
}

TEST_F(PhoneReadabilityTest, ThePauseButtonAtTheTopPausesTheWindowAndATapResumes) {
  if (!OpenWindow()) return;
  Settings::Stored().SetInt(LevelManager::PrefsLevelKey, 0);
  engine().LoadSceneNow(0);
  Seconds(0.8f);
  Click(kWidth / 2, kHeight / 2);
  Seconds(0.5f);
  Transform* button = Canvas().transform().Find("InputPanel/PauseButton");
  ASSERT_NE(button, nullptr);
  ASSERT_TRUE(button->sceneObject().activeInHierarchy()) << "the window offers a pause";
  const Rect r = button->sceneObject().GetComponent<RectTransform>()->screenRect();
  EXPECT_GT(r.yMin(), kHeight * 0.8f) << "at the top";
  EXPECT_GE(r.width, 36.f) << "a thumb's size";
  Click(static_cast<int>(r.center().x), kHeight - static_cast<int>(r.center().y));
  Seconds(0.1f);
  EXPECT_TRUE(window_->paused());
  EXPECT_EQ(Time::timeScale(), 0.f);
  Click(kWidth / 2, kHeight / 2);
  Seconds(0.1f);
  EXPECT_FALSE(window_->paused());
  EXPECT_EQ(Time::timeScale(), 1.f);
}

}  // namespace
