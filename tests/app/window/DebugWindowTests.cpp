// The debug tools in a real window over the real game (skipped where there is no display;
// BELTWAY_REQUIRE_WINDOW=1, as the xvfb-run entry sets it, makes that a failure): F1 opens the
// debug panel, F2 the inspector, each shown in a screenshot (kept in BELTWAY_DEBUG_SCREENSHOTS, a
// folder, when it is set); a press on the inspector does not reach the game, the same press
// without it starts play.

#include <SDL.h>
#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "debug/DebugManager.h"
#include "engine/core/Files.h"
#include "engine/core/Screen.h"
#include "engine/data/AssetStore.h"
#include "engine/gl/Screenshot.h"
#include "engine/scene/SceneObject.h"
#include "engine/sdl/WindowSystem.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/EventTrigger.h"
#include "game/flow/GameManager.h"
#include "gamedebug/GameDebugTools.h"
#include "gamedebug/GameDebugTypes.h"
#include "gamedebug/GameScene.h"
#include "support/EngineFixture.h"
#include "toolkit/ui/InputPanel.h"

using namespace engine;

namespace {

class DebugWindowTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    savedWidth_ = Screen::width();
    savedHeight_ = Screen::height();
    EngineTest::SetUp();
    RegisterGameDebugTypes();
    engine().AddSubsystem<AssetStore>(BELTWAY_ASSETS_DIR);
    engine().AddSubsystem<EventSystem>();
  }
  void TearDown() override {
    EngineTest::TearDown();  // the window goes with the engine
    Screen::SetSize(savedWidth_, savedHeight_);
  }

  void Run(int frames) {
    for (int i = 0; i < frames; ++i) {
      ASSERT_TRUE(window_->PumpEvents());
      engine().Step(1.f / 60.f);
      window_->Present();
    }
  }
  static void Key(SDL_Keycode key, SDL_Scancode code) {
    for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
      SDL_Event e{};
      e.type = type;
      e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
      e.key.keysym.sym = key;
      e.key.keysym.scancode = code;
      SDL_PushEvent(&e);
    }
  }
  // A left click at window point (x, y), y down.
  static void Click(int x, int y) {
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.x = x;
    move.motion.y = y;
    SDL_PushEvent(&move);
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
  // Draws one frame and saves it; answers the picture.
  gl::PixelImage Shot(const std::string& name) {
    const char* keep = std::getenv("BELTWAY_DEBUG_SCREENSHOTS");
    const std::filesystem::path path = (keep && *keep ? std::filesystem::path(keep) : data_.path()) / name;
    EXPECT_TRUE(window_->PumpEvents());
    engine().Step(1.f / 60.f);
    EXPECT_TRUE(window_->SaveScreenshot(path));
    window_->Present();
    int w = 0, h = 0, channels = 0;
    const std::string png = files::ReadAll(path);
    unsigned char* pixels = stbi_load_from_memory(reinterpret_cast<const unsigned char*>(png.data()),
                                                  static_cast<int>(png.size()), &w, &h, &channels, 4);
    gl::PixelImage shot;
    if (!pixels) {
      ADD_FAILURE() << "unreadable screenshot " << path;
      return shot;
    }
    shot = gl::PixelImage{w, h, std::vector<uint8_t>(pixels, pixels + static_cast<size_t>(w) * h * 4)};
    stbi_image_free(pixels);
    return shot;
  }
  // Whether the game still waits for the first tap (the one-shot tap binding is still there).
  bool WaitingForTheFirstTap() {
    auto* surface = engine().scene().FindObjectOfType<EngineExtensions::InputPanel>();
    return surface && surface->GetComponent<EventTrigger>();
  }
  // How many pixels differ between two pictures of the same size inside the window rect.
  static int Changed(const gl::PixelImage& a, const gl::PixelImage& b, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += a.At(x, y) != b.At(x, y);
    return n;
  }

  WindowSystem* window_ = nullptr;

 private:
  int savedWidth_ = 0, savedHeight_ = 0;
};

TEST_F(DebugWindowTest, F1ShowsThePanelF2TheInspectorWhichKeepsThePointerFromTheGame) {
  ASSERT_EQ(RegisterGameScene(engine(), "scenes/Game", true), 0);
  engine().LoadSceneNow(0);
  std::string whyNot;
  window_ = WindowSystem::Open(engine(), {}, &whyNot);
  if (!window_) {
    const char* require = std::getenv("BELTWAY_REQUIRE_WINDOW");
    if (require && std::string(require) == "1") FAIL() << "no window: " << whyNot;
    GTEST_SKIP() << "no window: " << whyNot;
  }
  Run(45);  // the fade reveals the level
  GameDebugTools* tools = engine().scene().FindObjectOfType<GameDebugTools>();
  ASSERT_NE(tools, nullptr);
  const gl::PixelImage before = Shot("game.png");
  const int w = before.width, h = before.height;

  Key(SDLK_F1, SDL_SCANCODE_F1);
  Run(3);
  ASSERT_TRUE(tools->isOpen());
  tools->debugManager->ToggleGizmosVisibility();
  Run(2);
  const gl::PixelImage panel = Shot("debug-panel.png");
  // The panel fills the lower middle of the screen, the frame counter sits at the top.
  EXPECT_GT(Changed(before, panel, w / 4, h * 3 / 5, w * 3 / 4, h * 9 / 10), w * h / 20);
  EXPECT_GT(Changed(before, panel, w / 3, 0, w * 2 / 3, h / 12), 100);
  EXPECT_TRUE(WaitingForTheFirstTap()) << "opening the panel is no tap on the game";

  Key(SDLK_F2, SDL_SCANCODE_F2);
  Run(2);
  ASSERT_TRUE(window_->inspector().open());
  window_->inspector().Select(engine().scene().Find("Carrier"));
  Run(2);
  const gl::PixelImage inspector = Shot("inspector.png");
  EXPECT_GT(Changed(panel, inspector, 0, 0, w / 2, h / 3), w * h / 20) << "the inspector's windows at the left";

  // A press on the inspector's window is not a tap on the game's tap-to-play surface.
  Click(60, 200);
  Run(3);
  EXPECT_TRUE(WaitingForTheFirstTap()) << "the inspector had the pointer";
  // Without the inspector (and the panel) the same press starts play.
  Key(SDLK_F2, SDL_SCANCODE_F2);
  Key(SDLK_F1, SDL_SCANCODE_F1);
  Run(2);
  EXPECT_FALSE(window_->inspector().open());
  EXPECT_FALSE(tools->isOpen());
  Click(60, 200);
  Run(3);
  EXPECT_FALSE(WaitingForTheFirstTap()) << "the tap reached the game";
}

}  // namespace
