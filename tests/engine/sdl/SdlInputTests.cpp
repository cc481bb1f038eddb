/*
 * Feeds hand-built SDL events to SdlInputMapper and checks the actions that come out, without a
 * window or SDL's event queue. The mapper remembers which buttons, fingers and keys are down, so
 * the result of an event depends on those fed before it, also across separate batches within a
 * test. It must be told the window and drawable sizes first, and the picture's rectangle where
 * there are bars, because positions leave it in pixels with y pointing up. The last test hands
 * such actions to the engine and reads them back through the input classes after one frame.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/input/Input.h"
#include "engine/sdl/SdlInput.h"
#include "support/EngineFixture.h"

using namespace engine;
using Kind = PointerInputEvent::Kind;

namespace {

// The last argument names the mouse; SDL puts SDL_TOUCH_MOUSEID there for mouse events it makes up
// from touches.
SDL_Event MouseButton(bool down, Uint8 button, int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = button;
  e.button.x = x;
  e.button.y = y;
  e.button.which = which;
  return e;
}
SDL_Event MouseMotion(int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  e.motion.which = which;
  return e;
}
// SDL gives finger positions as fractions of the window from 0 to 1, with y pointing down. The
// touch argument names the device; SDL_MOUSE_TOUCHID marks touches made up from the mouse.
SDL_Event Finger(Uint32 type, SDL_FingerID finger, float x, float y, SDL_TouchID touch = 1) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = touch;
  e.tfinger.fingerId = finger;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}
SDL_Event Key(bool down, SDL_Keycode key, Uint8 repeat = 0) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.sym = key;
  e.key.repeat = repeat;
  return e;
}
SDL_Event WindowEvent(Uint8 what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  return e;
}

// A 540 x 960 point window with a 1080 x 1920 pixel drawable (two pixels per point).
class SdlInputTest : public ::testing::Test {
 protected:
  void SetUp() override { mapper_.SetSizes(540, 960, 1080, 1920); }
  // Returns only the actions of this batch, while the mapper keeps what is held. One event may add
  // no action, one or several, so the sizes checked below are not the event counts.
  std::vector<InputAction> Feed(std::initializer_list<SDL_Event> events) {
    std::vector<InputAction> out;
    for (const SDL_Event& e : events) mapper_.Translate(e, out);
    return out;
  }
  // A Cancel is checked by kind and id alone, so callers pass an empty position for it. A failed
  // ASSERT leaves only this helper, and the test goes on.
  static void ExpectPointer(const InputAction& a, Kind kind, int id, Vector2 at) {
    ASSERT_EQ(a.kind, InputAction::Kind::Pointer);
    EXPECT_EQ(a.pointer.kind, kind);
    EXPECT_EQ(a.pointer.pointerId, id);
    if (kind != Kind::Cancel) {
      EXPECT_FLOAT_EQ(a.pointer.position.x, at.x);
      EXPECT_FLOAT_EQ(a.pointer.position.y, at.y);
    }
  }
  SdlInputMapper mapper_;
};

// Two pixels per point, with y flipped against the 1920 pixel height: the point (100, 200) becomes
// x = 200 and y = 1920 - 400 = 1520.
TEST_F(SdlInputTest, MouseButtonsArePointersInPixelsWithYUp) {
  auto out = Feed({MouseButton(true, SDL_BUTTON_LEFT, 100, 200), MouseMotion(110, 210),
                   MouseButton(true, SDL_BUTTON_RIGHT, 110, 210), MouseMotion(120, 0),
                   MouseButton(false, SDL_BUTTON_LEFT, 120, 0),
                   MouseButton(false, SDL_BUTTON_RIGHT, 120, 960), MouseMotion(0, 480),
                   MouseButton(true, SDL_BUTTON_MIDDLE, 0, 480), MouseButton(true, SDL_BUTTON_X1, 0, 480)});
  // Nine events give nine actions only by balance: the motion with two buttons held adds one, and
  // the X1 button takes one away.
  ASSERT_EQ(out.size(), 9u);  // X1 gives nothing
  ExpectPointer(out[0], Kind::Down, Input::kMouseLeft, {200.f, 1520.f});
  ExpectPointer(out[1], Kind::Move, Input::kMouseLeft, {220.f, 1500.f});
  ExpectPointer(out[2], Kind::Down, Input::kMouseRight, {220.f, 1500.f});
  ExpectPointer(out[3], Kind::Move, Input::kMouseLeft, {240.f, 1920.f});  // both held: both move
  ExpectPointer(out[4], Kind::Move, Input::kMouseRight, {240.f, 1920.f});
  ExpectPointer(out[5], Kind::Up, Input::kMouseLeft, {240.f, 1920.f});
  ExpectPointer(out[6], Kind::Up, Input::kMouseRight, {240.f, 0.f});
  ExpectPointer(out[7], Kind::Move, Input::kMouseLeft, {0.f, 960.f});  // nothing held: hovering
  ExpectPointer(out[8], Kind::Down, Input::kMouseMiddle, {0.f, 960.f});
}

// SDL can report one touch both as a finger and as a mouse, and one click both ways too. Taking
// both would press twice, so the made-up half is dropped, as is a release whose press was never
// seen.
TEST_F(SdlInputTest, IgnoresMouseEventsMadeUpFromTouchesAndUnpairedReleases) {
  auto out = Feed({MouseButton(true, SDL_BUTTON_LEFT, 1, 1, SDL_TOUCH_MOUSEID),
                   MouseMotion(5, 5, SDL_TOUCH_MOUSEID), MouseButton(false, SDL_BUTTON_RIGHT, 1, 1),
                   Finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f, SDL_MOUSE_TOUCHID)});
  EXPECT_TRUE(out.empty());
}

// SDL's finger ids can be any number, so each finger gets a small id for as long as it is down.
// Finger 42 keeps id 1 when id 0 is released, and the next finger takes the freed 0. Positions
// scale to the drawable: 0.25 across is 270, and 0.25 from the top is 0.75 * 1920 = 1440.
TEST_F(SdlInputTest, FingersGetTheSmallestFreeIdAndScaleToTheDrawable) {
  auto out = Feed({Finger(SDL_FINGERDOWN, 987654, 0.25f, 0.25f), Finger(SDL_FINGERDOWN, 42, 1.f, 1.f),
                   Finger(SDL_FINGERMOTION, 987654, 0.5f, 0.75f), Finger(SDL_FINGERUP, 987654, 0.5f, 0.75f),
                   Finger(SDL_FINGERMOTION, 555, 0.1f, 0.1f),  // never went down
                   Finger(SDL_FINGERDOWN, 7, 0.f, 0.f), Finger(SDL_FINGERUP, 42, 1.f, 1.f)});
  ASSERT_EQ(out.size(), 6u);
  ExpectPointer(out[0], Kind::Down, 0, {270.f, 1440.f});
  ExpectPointer(out[1], Kind::Down, 1, {1080.f, 0.f});
  ExpectPointer(out[2], Kind::Move, 0, {540.f, 480.f});
  ExpectPointer(out[3], Kind::Up, 0, {540.f, 480.f});
  ExpectPointer(out[4], Kind::Down, 0, {0.f, 1920.f});  // id 0 is free again
  ExpectPointer(out[5], Kind::Up, 1, {1080.f, 0.f});
}

TEST_F(SdlInputTest, KeysMapByMeaningWithoutRepeats) {
  struct Case {
    SDL_Keycode sdl;
    KeyCode key;
  };
  // The lookup goes by SDL's keycode, the meaning of the key in the current layout, and not by its
  // place on the keyboard. Several SDL keys may share one engine key, and keys without a
  // counterpart give None.
  const Case cases[] = {{SDLK_UP, KeyCode::UpArrow},
                        {SDLK_DOWN, KeyCode::DownArrow},
                        {SDLK_LEFT, KeyCode::LeftArrow},
                        {SDLK_RIGHT, KeyCode::RightArrow},
                        {SDLK_w, KeyCode::W},
                        {SDLK_a, KeyCode::A},
                        {SDLK_s, KeyCode::S},
                        {SDLK_d, KeyCode::D},
                        {SDLK_z, KeyCode::Z},
                        {SDLK_0, KeyCode::Alpha0},
                        {SDLK_9, KeyCode::Alpha9},
                        {SDLK_SPACE, KeyCode::Space},
                        {SDLK_KP_ENTER, KeyCode::Return},
                        {SDLK_RSHIFT, KeyCode::RightShift},
                        {SDLK_F1, KeyCode::F1},
                        {SDLK_F12, KeyCode::F12},
                        {SDLK_F13, KeyCode::None},
                        {SDLK_LCTRL, KeyCode::None}};
  for (const Case& c : cases) EXPECT_EQ(SdlInputMapper::KeyFromSdl(c.sdl), c.key) << c.sdl;

  auto out = Feed(
      {Key(true, SDLK_w), Key(true, SDLK_w, 1), Key(true, SDLK_F13), Key(false, SDLK_a), Key(false, SDLK_w)});
  // Of five events only the press and the release of W remain: the repeat, the unmapped F13 and
  // the release of an A that was never pressed add nothing.
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0].key, KeyCode::W);
  EXPECT_TRUE(out[0].down);
  EXPECT_EQ(out[1].key, KeyCode::W);
  EXPECT_FALSE(out[1].down);
}

TEST_F(SdlInputTest, CloseAndQuitAskToQuitEscapeAndPAskToPause) {
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  auto out = Feed({quit, WindowEvent(SDL_WINDOWEVENT_CLOSE), WindowEvent(SDL_WINDOWEVENT_MOVED),
                   Key(true, SDLK_ESCAPE), Key(true, SDLK_p), Key(true, SDLK_p, 1), Key(false, SDLK_p)});
  // The moved window adds nothing, and neither does the repeat, while Escape and P each add two
  // actions on the press: the key first, then the pause. Closing the window and SDL's own quit
  // event lead to the same action.
  ASSERT_EQ(out.size(), 7u);
  EXPECT_EQ(out[0].kind, InputAction::Kind::Quit);
  EXPECT_EQ(out[1].kind, InputAction::Kind::Quit);
  EXPECT_EQ(out[2].kind, InputAction::Kind::Key);  // Escape reaches the game too
  EXPECT_EQ(out[2].key, KeyCode::Escape);
  EXPECT_EQ(out[3].kind, InputAction::Kind::Pause);
  EXPECT_EQ(out[4].key, KeyCode::P);
  EXPECT_EQ(out[5].kind, InputAction::Kind::Pause);  // once per press: the repeat adds none
  EXPECT_EQ(out[6].kind, InputAction::Kind::Key);
  EXPECT_FALSE(out[6].down);
}

// A landscape window of 800 x 450 points (1600 x 900 pixels, two per point) holding a 9:16 picture
// of 506 x 900 pixels between bars 547 pixels wide.
TEST_F(SdlInputTest, PositionsAreThePicturesAndPressesOnTheBarsAreIgnored) {
  mapper_.SetSizes(800, 450, 1600, 900);
  // The full height of 900 allows a width of 900 * 9 / 16 = 506.25, cut to 506; the remaining 1094
  // pixels are split into two bars of 547.
  const PixelRect picture = FitLetterbox(1600, 900, {});
  ASSERT_EQ(picture, (PixelRect{547, 0, 506, 900}));
  mapper_.SetViewport(picture);
  // The picture's corners: (273.5, 0) points is its left edge at the bottom of the window.
  EXPECT_EQ(mapper_.MousePosition(273.5f, 450.f), Vector2(0.f, 0.f));
  // The middle of the window is pixel 800 across; less the bar of 547 that is 253, the middle of
  // the picture.
  EXPECT_EQ(mapper_.MousePosition(400.f, 225.f), Vector2(253.f, 450.f));
  // A finger's fraction is of the whole window, not of the picture, so 0.5 also lands on 800 - 547
  // = 253.
  EXPECT_EQ(mapper_.FingerPosition(0.5f, 0.f), Vector2(253.f, 900.f));

  // The press at point 100 is pixel 200, short of the picture's left edge at 547, and the finger
  // at 0.95 is pixel 1520, beyond its right edge at 1053. Both releases lie on the picture, yet
  // are dropped because their presses were.
  auto out = Feed({MouseButton(true, SDL_BUTTON_LEFT, 100, 200),    // on the left bar
                   MouseButton(false, SDL_BUTTON_LEFT, 400, 200),   // its release is ignored too
                   Finger(SDL_FINGERDOWN, 4, 0.95f, 0.5f),          // on the right bar
                   Finger(SDL_FINGERUP, 4, 0.5f, 0.5f)});
  ASSERT_EQ(out.size(), 0u);
  out = Feed({MouseButton(true, SDL_BUTTON_LEFT, 400, 200), MouseMotion(700, 100),  // drags out onto a bar
              MouseButton(false, SDL_BUTTON_LEFT, 700, 100)});
  ASSERT_EQ(out.size(), 3u);
  ExpectPointer(out[0], Kind::Down, Input::kMouseLeft, {253.f, 500.f});
  // A drag that began on the picture is followed outside it and not clamped: 1400 - 547 = 853,
  // well past the width of 506.
  ExpectPointer(out[1], Kind::Move, Input::kMouseLeft, {853.f, 700.f});
  ExpectPointer(out[2], Kind::Up, Input::kMouseLeft, {853.f, 700.f});

  // A phone-shaped window with a notch: 390 x 844 points, 3 pixels per point, insets of 47 and
  // 34 points; the picture is 1170 x 2080 pixels, from 102 + 104 pixels above the bottom.
  mapper_.SetSizes(390, 844, 1170, 2532);
  // The insets are in pixels, top then bottom: 47 * 3 = 141 and 34 * 3 = 102. They leave 2289
  // pixels of height; a width of 1170 needs 2080, and half of the spare 209, cut to 104, goes
  // below: 102 + 104 = 206.
  const PixelRect phone = FitLetterbox(1170, 2532, {141, 102, 0, 0});
  ASSERT_EQ(phone, (PixelRect{0, 206, 1170, 2080}));
  mapper_.SetViewport(phone);
  // That many points from the top is exactly 206 pixels above the bottom, where the picture
  // begins. The tolerance absorbs the division by three.
  EXPECT_NEAR(mapper_.MousePosition(195.f, 844.f - 206.f / 3.f).y, 0.f, 1e-3f);
  EXPECT_NEAR(mapper_.MousePosition(195.f, 844.f - 206.f / 3.f).x, 585.f, 1e-3f);
  out = Feed({Finger(SDL_FINGERDOWN, 1, 0.5f, 0.02f)});  // under the notch: not the game's
  EXPECT_TRUE(out.empty());
}

TEST_F(SdlInputTest, LosingFocusLetsGoOfEverythingHeld) {
  Feed({MouseButton(true, SDL_BUTTON_LEFT, 10, 10), Finger(SDL_FINGERDOWN, 9, 0.5f, 0.5f),
        Key(true, SDLK_RIGHT)});
  // Pointers are cancelled, not released, so that losing focus does not count as a click or a tap.
  // Keys get an ordinary release.
  auto out = Feed({WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST)});
  ASSERT_EQ(out.size(), 4u);
  ExpectPointer(out[0], Kind::Cancel, Input::kMouseLeft, {});
  ExpectPointer(out[1], Kind::Cancel, 0, {});
  EXPECT_EQ(out[2].key, KeyCode::RightArrow);
  EXPECT_FALSE(out[2].down);
  EXPECT_EQ(out[3].kind, InputAction::Kind::FocusLost);  // after the releases
  // Regaining focus presses nothing again, even if the key is still physically down.
  out = Feed({WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)});
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].kind, InputAction::Kind::FocusGained);
  // Nothing is held any more: releases that follow are not repeated.
  EXPECT_TRUE(Feed({MouseButton(false, SDL_BUTTON_LEFT, 10, 10), Finger(SDL_FINGERUP, 9, 0.5f, 0.5f),
                    Key(false, SDLK_RIGHT)})
                  .empty());
}

using DeliverInputTest = testsupport::EngineTest;

// The press and the release of the button arrive within one batch, so both fall into the same
// frame and neither may be lost. The key is never released, so it is still held after the frame.
TEST_F(DeliverInputTest, ActionsBecomeTheNextFramesInput) {
  SdlInputMapper mapper;
  mapper.SetSizes(540, 960, 540, 960);
  std::vector<InputAction> actions;
  for (const SDL_Event& e : {Key(true, SDLK_d), MouseButton(true, SDL_BUTTON_LEFT, 100, 900),
                             MouseButton(false, SDL_BUTTON_LEFT, 100, 900)})
    mapper.Translate(e, actions);
  DeliverInput(actions);
  Frames(1);
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::D));
  EXPECT_TRUE(Input::GetKey(KeyCode::D));
  ASSERT_EQ(InputState::Find()->frameReleases().size(), 1u);
  // At one pixel per point, y is 960 - 900 = 60 from the bottom.
  EXPECT_FLOAT_EQ(InputState::Find()->frameReleases()[0].position.y, 60.f);
}

}  // namespace
