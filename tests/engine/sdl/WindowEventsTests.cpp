// The desktop conventions of the window, driven by window events pushed into SDL's queue as the
// display would send them (a real window; skipped where there is no display, a failure under
// xvfb-run with BELTWAY_REQUIRE_WINDOW=1): the pause and its overlay, focus loss, closing, and the
// letterboxed picture that pointers land on.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/core/Letterbox.h"
#include "engine/core/Screen.h"
#include "engine/core/Settings.h"
#include "engine/core/Time.h"
#include "engine/gl/Screenshot.h"
#include "engine/gui/Gui.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Camera.h"
#include "engine/scene/Routine.h"
#include "engine/scene/Transform.h"
#include "engine/sdl/WindowSystem.h"
#include "engine/tween/Tweens.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

// Moves by its speed times deltaTime in Update, and counts the routine's one-second ticks.
class Mover : public Component {
 public:
  int ticks = 0;
  void Start() override { StartRoutine("Tick", Tick()); }
  // Moves one unit per game second. A time scale of zero makes deltaTime zero, so Update may keep
  // running during a pause without any movement.
  void Update() override { transform().Translate(Vector3(Time::deltaTime(), 0.f, 0.f)); }
  // Never finishes by itself; the wait counts game time, so it slows with the time scale and
  // stands still during a pause.
  Routine Tick() {
    for (;;) {
      co_await WaitForSeconds{1.f};
      ++ticks;
    }
  }
};

class WindowEventsTest : public testsupport::EngineTest {
 protected:
  // The screen size is static and outlives the engine, and opening a window sets it to the size of
  // the picture. It is saved before anything can change it and put back for the tests that follow
  // in the same process.
  void SetUp() override {
    savedWidth_ = Screen::width();
    savedHeight_ = Screen::height();
    EngineTest::SetUp();
  }
  void TearDown() override {
    // The engine goes first, so nothing it does on its way out can overwrite the restored size.
    EngineTest::TearDown();
    Screen::SetSize(savedWidth_, savedHeight_);
  }

  // Opens the window (or skips the test); drains what the display sends at first.
  WindowSystem* Open(WindowOptions options = {}) {
    std::string whyNot;
    WindowSystem* window = WindowSystem::Open(engine(), options, &whyNot);
    if (!window) {
      const char* require = std::getenv("BELTWAY_REQUIRE_WINDOW");
      // The test is skipped by the caller in either case, but googletest counts a test that both
      // failed and skipped as failed.
      if (require && std::string(require) == "1") ADD_FAILURE() << "no window: " << whyNot;
      return nullptr;
    }
    // The display answers in its own time, so one pump may be too early. A late focus or size
    // event would otherwise mix with those the tests push.
    for (int i = 0; i < 3; ++i) {
      SDL_Delay(5);
      window->PumpEvents();
    }
    return window;
  }
  // SDL copies the event into its queue and returns 1 when it was taken; 0 means that an event
  // filter dropped it.
  static void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }
  static SDL_Event Key(SDL_Keycode key, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.keysym.sym = key;
    return e;
  }
  static SDL_Event WindowEvent(Uint8 what, WindowSystem& window) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    // As in real events, the id says which window is meant.
    e.window.windowID = SDL_GetWindowID(window.window().handle());
    return e;
  }
  static SDL_Event Mouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    // Motion and button events keep their coordinates in different members of SDL's event union,
    // so only the one that belongs to the type may be filled.
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = x;
      e.motion.y = y;
    } else {
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = x;
      e.button.y = y;
    }
    return e;
  }
  // A frame as the windowed loop runs it, at a fixed frame time.
  void Frame(WindowSystem& window, int count = 1) {
    // The order matters: events pumped first take effect in the step that follows, so one Frame is
    // enough to see the result of a Push. The fixed frame time keeps the outcome independent of
    // how fast the machine runs.
    for (int i = 0; i < count; ++i) {
      window.PumpEvents();
      engine().Step(1.f / 60.f);
      window.Present();
    }
  }
  // Recognises the overlay by its text in the GUI's draw list, so at least one frame must have
  // been drawn since the state changed.
  bool OverlayShown() {
    for (const GuiDrawCommand& c : Gui::drawList())
      if (c.text == "Paused") return true;
    return false;
  }

  int savedWidth_ = 0, savedHeight_ = 0;
};

// This has to be a macro: GTEST_SKIP returns from the function it stands in, and inside a helper
// it would not end the test. It declares the window pointer under the given name and passes the
// remaining arguments on to Open.
#define OPEN_OR_SKIP(window, ...)                          \
  WindowSystem* window = Open(__VA_ARGS__);                \
  if (!window) GTEST_SKIP() << "no window on this machine"

TEST_F(WindowEventsTest, EscapeAndPPauseGameTimeNothingMovesAndTheScaleComesBack) {
  OPEN_OR_SKIP(window);
  // Game time reaches objects by several routes, and each gets one here: Update and a routine, a
  // tween, and a falling body.
  SceneObject& runner = SceneObject::Create("Runner");
  Mover& mover = runner.AddComponent<Mover>();
  SceneObject& slider = SceneObject::Create("Slider");
  Tweens::LocalMoveX(slider.transform(), 100.f, 100.f);
  SceneObject& box = SceneObject::Create("Box");
  box.transform().SetPosition({0.f, 50.f, 0.f});
  box.AddComponent<BoxCollider>();
  box.AddComponent<RigidBody>();
  // Not 1, so that resuming can be told apart: it has to bring back the scale from before the
  // pause and not simply set normal speed.
  Time::SetTimeScale(0.5f);
  // 130 frames of 1/60 second at half speed are about 1.08 game seconds, enough for one tick. Both
  // rounds of the loop below add less than 0.2 more, so the count stays at 1 throughout.
  Frame(*window, 130);  // a little over a game second
  ASSERT_EQ(mover.ticks, 1);
  ASSERT_LT(box.transform().position().y, 50.f);

  for (SDL_Keycode key : {SDLK_ESCAPE, SDLK_p}) {
    SCOPED_TRACE(SDL_GetKeyName(key));
    Push(Key(key, true));
    // The release arrives in the same pump as the press. The pause still holds afterwards, so it
    // is the press that toggles.
    Push(Key(key, false));
    Frame(*window);
    ASSERT_TRUE(window->paused());
    EXPECT_TRUE(OverlayShown());
    EXPECT_EQ(Time::timeScale(), 0.f);
    // Taken after the first paused frame. The comparisons below are exact, since even the smallest
    // step would mean that time still runs.
    const float time = Time::time();
    const Vector3 ran = runner.transform().position(), slid = slider.transform().position(),
                  fell = box.transform().position();
    Frame(*window, 90);  // a second and a half of frames
    EXPECT_EQ(Time::time(), time);
    EXPECT_EQ(runner.transform().position(), ran);
    EXPECT_EQ(slider.transform().position(), slid);
    EXPECT_EQ(box.transform().position(), fell);
    EXPECT_EQ(mover.ticks, 1);

    Push(Key(key, true));  // the same key resumes
    Frame(*window);
    EXPECT_FALSE(window->paused());
    EXPECT_FALSE(OverlayShown());
    EXPECT_EQ(Time::timeScale(), 0.5f);
    Push(Key(key, false));
    Frame(*window, 10);
    EXPECT_GT(Time::time(), time);
    EXPECT_GT(runner.transform().position().x, ran.x);
    EXPECT_GT(slider.transform().position().x, slid.x);
  }

  // While paused the game gets no pointer or key input; a tap on the picture resumes.
  Push(Key(SDLK_ESCAPE, true));
  Frame(*window);
  ASSERT_TRUE(window->paused());
  // Both are pushed while the pause is on. The key is never released, and the mouse press is only
  // the first half of the tap that resumes.
  Push(Key(SDLK_RIGHT, true));
  Push(Mouse(SDL_MOUSEBUTTONDOWN, 100, 100));
  Frame(*window);
  EXPECT_FALSE(Input::GetKey(KeyCode::RightArrow));
  EXPECT_TRUE(InputState::Find()->framePointerEvents().empty());
  EXPECT_TRUE(window->paused()) << "a press alone does not resume";
  Push(Mouse(SDL_MOUSEBUTTONUP, 100, 100));
  Frame(*window);
  EXPECT_FALSE(window->paused());
  EXPECT_TRUE(InputState::Find()->framePointerEvents().empty()) << "the resuming tap is not the game's";
  EXPECT_EQ(Time::timeScale(), 0.5f);
}

// The pause's extra action (the game's Restart) runs from a tap on its button, after resuming;
// any other tap only resumes, and a press that slides off the button does not run it either.
TEST_F(WindowEventsTest, ThePauseActionRunsFromATapOnItsButtonOnly) {
  OPEN_OR_SKIP(window);
  int runs = 0;
  window->SetPauseAction("Restart", [&] {
    EXPECT_FALSE(window->paused()) << "the game is resumed first";
    ++runs;
  });
  // A GUI point of the picture (which fills the window here) in the window's points.
  auto windowPoint = [&](Vector2 gui) {
    const float scale =
        static_cast<float>(window->window().width()) / static_cast<float>(window->window().drawableWidth());
    return Vector2(gui.x * scale, gui.y * scale);
  };
  const Vector2 button = windowPoint(window->pauseActionRect().center());
  const Vector2 elsewhere = windowPoint(Vector2(20.f, 20.f));
  auto pause = [&] {
    Push(Key(SDLK_ESCAPE, true));
    Push(Key(SDLK_ESCAPE, false));
    Frame(*window);
    ASSERT_TRUE(window->paused());
  };
  auto press = [&](Vector2 down, Vector2 up) {
    Push(Mouse(SDL_MOUSEBUTTONDOWN, static_cast<int>(down.x), static_cast<int>(down.y)));
    Push(Mouse(SDL_MOUSEBUTTONUP, static_cast<int>(up.x), static_cast<int>(up.y)));
    Frame(*window);
  };
  auto labelShown = [] {
    for (const GuiDrawCommand& c : Gui::drawList())
      if (c.text == "Restart") return true;
    return false;
  };

  pause();
  EXPECT_TRUE(labelShown());
  press(button, button);
  EXPECT_FALSE(window->paused());
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(InputState::Find()->framePointerEvents().empty()) << "the tap is the pause's, not the game's";

  struct Case {
    const char* what;
    Vector2 down, up;
  };
  for (const Case& c :
       {Case{"a tap elsewhere", elsewhere, elsewhere}, Case{"a press that slides off", button, elsewhere},
        Case{"a press that slides on", elsewhere, button}}) {
    SCOPED_TRACE(c.what);
    pause();
    press(c.down, c.up);
    EXPECT_FALSE(window->paused());
    EXPECT_EQ(runs, 1);
  }

  window->SetPauseAction("", nullptr);
  pause();
  EXPECT_FALSE(labelShown());
  press(button, button);
  EXPECT_FALSE(window->paused());
  EXPECT_EQ(runs, 1);
}

TEST_F(WindowEventsTest, LosingFocusPausesAndDropsToTenFramesPerSecond) {
  OPEN_OR_SKIP(window);
  const int rate = window->frameRate();
  EXPECT_GE(rate, 30);
  // No release is ever pushed, so only the loss of focus can let go of this key.
  Push(Key(SDLK_UP, true));
  Frame(*window);
  ASSERT_TRUE(Input::GetKey(KeyCode::UpArrow));

  Push(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST, *window));
  Frame(*window);
  EXPECT_TRUE(window->paused());
  EXPECT_TRUE(window->inBackground());
  EXPECT_EQ(window->frameRate(), WindowSystem::kBackgroundFrameRate);
  EXPECT_FALSE(Input::GetKey(KeyCode::UpArrow)) << "nothing stays held in the background";
  // Losing the focus must stop game time, not merely lower the frame rate.
  const float time = Time::time();
  Frame(*window, 3);
  EXPECT_EQ(Time::time(), time);

  Push(WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED, *window));
  Frame(*window);
  EXPECT_FALSE(window->inBackground());
  EXPECT_EQ(window->frameRate(), rate);
  EXPECT_TRUE(window->paused()) << "coming back shows the pause, the player resumes";
  Push(Key(SDLK_p, true));
  Frame(*window);
  EXPECT_FALSE(window->paused());
  // The scale was never changed in this test, so the one to come back is 1.
  EXPECT_EQ(Time::timeScale(), 1.f);
}

TEST_F(WindowEventsTest, ClosingTheWindowFlushesTheStoredSettingsAndQuits) {
  OPEN_OR_SKIP(window);
  Settings::Stored().SetInt("SoundMuted", 1);  // changed in this frame, not yet written
  Settings::Stored().SetString("Player", "Ada");
  ASSERT_TRUE(Settings::Stored().dirty());
  Push(WindowEvent(SDL_WINDOWEVENT_CLOSE, *window));
  // False tells the loop to end. The settings are checked right after this call, with no frame in
  // between, so the flush has to happen inside it.
  EXPECT_FALSE(window->PumpEvents());
  EXPECT_FALSE(Settings::Stored().dirty());
  {
    // A second object on the same file reads what was really written and not the values kept in
    // memory.
    Settings onDisk(Settings::Stored().file());  // what a crash right now would leave
    EXPECT_EQ(onDisk.GetInt("SoundMuted"), 1);
    EXPECT_EQ(onDisk.GetString("Player"), "Ada");
  }
  EXPECT_FALSE(window->PumpEvents()) << "and it stays closed";

  RestartEngine();  // the next start, same data folder
  EXPECT_EQ(Settings::Stored().GetInt("SoundMuted"), 1);
  EXPECT_EQ(Settings::Stored().GetString("Player"), "Ada");
}

TEST_F(WindowEventsTest, ALandscapeWindowLetterboxesThePictureAndPointersLandOnIt) {
  WindowOptions options;
  options.width = 640;
  options.height = 360;
  options.multisamples = 0;
  OPEN_OR_SKIP(window, options);
  Window& w = window->window();
  // A window manager may give another size than the one asked for, and the coordinates below hold
  // only for 640 by 360.
  if (w.width() != 640 || w.height() != 360) GTEST_SKIP() << "the display gave " << w.width() << "x" << w.height();
  // On a dense display the drawable has more pixels than the window has points. The picture is
  // measured in pixels, the mouse in points.
  const int dw = w.drawableWidth(), dh = w.drawableHeight();
  const PixelRect picture = window->viewport();
  EXPECT_EQ(picture, FitLetterbox(dw, dh, {}));
  EXPECT_EQ(Screen::width(), picture.width);
  EXPECT_EQ(Screen::height(), picture.height);

  SceneObject& eye = SceneObject::Create("Camera");
  eye.SetTag("MainCamera");
  Camera& camera = eye.AddComponent<Camera>();
  camera.backgroundColor = Color(0.2f, 0.6f, 0.3f, 1.f);
  Frame(*window);
  // The parts of a frame are run by hand to read the back buffer after the step has drawn and
  // before Present, since its contents are undefined once the buffers are swapped.
  window->PumpEvents();
  engine().Step(1.f / 60.f);
  const gl::PixelImage shot = window->renderer().ReadBackBuffer(dw, dh);
  window->Present();
  // Takes bits 16 to 23 of the packed pixel as green. The camera's 0.6 gives 153, well over the
  // limit of 120, while black gives 0. The samples keep two pixels off the edges, so rounding of
  // the picture's bounds does not matter.
  auto green = [&](int x, int yFromTop) { return ((shot.At(x, yFromTop) >> 16) & 255) > 120; };
  EXPECT_FALSE(green(2, dh / 2)) << "the left bar is black";
  EXPECT_FALSE(green(dw - 3, dh / 2)) << "the right bar is black";
  EXPECT_TRUE(green(picture.x + 2, dh / 2));
  EXPECT_TRUE(green(picture.x + picture.width - 3, dh / 2));

  // The middle of the window is the middle of the picture; the top-left of the picture is its
  // (0, height) in the engine's y-up pixels.
  const float perPoint = static_cast<float>(dw) / 640.f;
  Push(Mouse(SDL_MOUSEBUTTONDOWN, 320, 180));
  // The mouse reports whole points, so the picture's edge is rounded up to the first point on it.
  // That can miss the edge by up to one point, hence the tolerance of perPoint pixels.
  Push(Mouse(SDL_MOUSEMOTION, static_cast<int>(std::ceil(static_cast<float>(picture.x) / perPoint)), 0));
  Push(Mouse(SDL_MOUSEBUTTONUP, 10, 180));  // released over the bar: still the drag's end
  Push(Mouse(SDL_MOUSEBUTTONDOWN, 10, 180));  // pressed on the bar: not the game's
  window->PumpEvents();
  engine().Step(1.f / 60.f);
  const auto events = InputState::Find()->framePointerEvents();
  // Four events were pushed and three arrive: the last press, on the bar, is dropped.
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].kind, PointerInputEvent::Kind::Down);
  EXPECT_NEAR(events[0].position.x, static_cast<float>(picture.width) / 2.f, perPoint);
  EXPECT_NEAR(events[0].position.y, static_cast<float>(picture.height) / 2.f, perPoint);
  EXPECT_NEAR(events[1].position.x, 0.f, perPoint);
  EXPECT_NEAR(events[1].position.y, static_cast<float>(picture.height), perPoint);
  EXPECT_EQ(events[2].kind, PointerInputEvent::Kind::Up);
  // The release keeps its true place left of the picture, so x is negative and not clamped to 0.
  EXPECT_LT(events[2].position.x, 0.f);
}

TEST_F(WindowEventsTest, APhoneShapedWindowLaysTheCanvasOutInsideItsSafeArea) {
  WindowOptions options;
  options.width = 360;
  options.height = 780;  // 9 : 19.5
  // Top and bottom insets in window points, scaled to pixels by the same factor as the window.
  options.safeArea = {44, 34, 0, 0};
  options.multisamples = 0;
  OPEN_OR_SKIP(window, options);
  Window& w = window->window();
  if (w.width() != 360 || w.height() != 780) GTEST_SKIP() << "the display gave " << w.width() << "x" << w.height();
  const float perPoint = static_cast<float>(w.drawableHeight()) / 780.f;
  const PixelRect picture = window->viewport();
  // The picture starts above the home bar and ends below the notch.
  EXPECT_GE(picture.y, static_cast<int>(34 * perPoint));
  // At one pixel per point the safe height is 780 - 44 - 34 = 702, and a width of 360 needs only
  // 640. Half of the spare 62 goes below, so the picture runs from 65 to 705, under the limit of
  // 736.
  EXPECT_LE(picture.y + picture.height, w.drawableHeight() - static_cast<int>(44 * perPoint));
  EXPECT_EQ(picture.width, w.drawableWidth());
  // Width and height are whole pixels, so the ratio can only come close to the exact one.
  EXPECT_NEAR(static_cast<float>(picture.width) / static_cast<float>(picture.height), kPortraitAspect, 0.01f);
  EXPECT_EQ(Screen::height(), picture.height);
}

}  // namespace
