/*
 * Turns SDL window, key, mouse and touch events into InputActions, then hands the pointer and key
 * ones to Input. Translate appends actions and remembers which keys, buttons and fingers are held,
 * so a release or cancel goes out only for a press that went out before. Positions depend on the
 * sizes and viewport set last, so SetSizes and SetViewport have to be current before pointer
 * events are translated. DeliverInput is a separate step that keeps no state and skips the
 * window-level actions.
 */
#include "engine/sdl/SdlInput.h"

#include <algorithm>

namespace engine {

namespace {

// The result indexes both mouseHeld_ and kMousePointer; -1 makes Translate drop the event, as for
// side buttons.
int MouseButtonIndex(Uint8 button) {
  switch (button) {
    case SDL_BUTTON_LEFT:
      return 0;
    case SDL_BUTTON_RIGHT:
      return 1;
    case SDL_BUTTON_MIDDLE:
      return 2;
    default:
      return -1;
  }
}
// In the order of MouseButtonIndex's results; the two must change together.
constexpr int kMousePointer[3] = {Input::kMouseLeft, Input::kMouseRight, Input::kMouseMiddle};

InputAction KeyAction(KeyCode key, bool down) {
  InputAction a;
  a.kind = InputAction::Kind::Key;
  a.key = key;
  a.down = down;
  return a;
}

InputAction Action(InputAction::Kind kind) {
  InputAction a;
  a.kind = kind;
  return a;
}

}  // namespace

// The floor of 1 keeps MousePosition from dividing by zero when a size is reported as 0.
void SdlInputMapper::SetSizes(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight) {
  windowWidth_ = static_cast<float>(std::max(windowWidth, 1));
  windowHeight_ = static_cast<float>(std::max(windowHeight, 1));
  drawableWidth_ = static_cast<float>(std::max(drawableWidth, 1));
  drawableHeight_ = static_cast<float>(std::max(drawableHeight, 1));
}

void SdlInputMapper::SetViewport(PixelRect viewport) {
  viewport_ = viewport;
  viewportSet_ = true;
}

// Scales points to pixels, turns y to point up, then makes the result relative to the viewport.
// With an 800x600 window, a 1600x1200 drawable and a viewport at (0, 150), the mouse at (100, 50)
// becomes (200, 1100), then (200, 950).
Vector2 SdlInputMapper::MousePosition(float x, float y) const {
  const Vector2 origin(static_cast<float>(viewport_.x), static_cast<float>(viewport_.y));
  return Vector2(x * drawableWidth_ / windowWidth_, drawableHeight_ - y * drawableHeight_ / windowHeight_) - origin;
}

// SDL gives touches as fractions of the window, so only the drawable's size matters: (0.25, 0.25)
// on 1600x1200 is (400, 900) before the origin is taken off.
Vector2 SdlInputMapper::FingerPosition(float x, float y) const {
  const Vector2 origin(static_cast<float>(viewport_.x), static_cast<float>(viewport_.y));
  return Vector2(x * drawableWidth_, (1.f - y) * drawableHeight_) - origin;
}

// Expects a position already relative to the viewport's origin. Until SetViewport is called, every
// position passes.
bool SdlInputMapper::InViewport(Vector2 p) const {
  if (!viewportSet_) return true;
  return p.x >= 0.f && p.y >= 0.f && p.x < static_cast<float>(viewport_.width) &&
         p.y < static_cast<float>(viewport_.height);
}

KeyCode SdlInputMapper::KeyFromSdl(SDL_Keycode key) {
  // The offset arithmetic needs KeyCode's letters to be contiguous and in order: SDLK_c gives A +
  // 2. The digits and function keys below rely on the same.
  if (key >= SDLK_a && key <= SDLK_z)
    return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (key - SDLK_a));
  if (key >= SDLK_0 && key <= SDLK_9)
    return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (key - SDLK_0));
  if (key >= SDLK_F1 && key <= SDLK_F12)  // contiguous in SDL's key codes
    return static_cast<KeyCode>(static_cast<int>(KeyCode::F1) + (key - SDLK_F1));
  switch (key) {
    case SDLK_UP:
      return KeyCode::UpArrow;
    case SDLK_DOWN:
      return KeyCode::DownArrow;
    case SDLK_LEFT:
      return KeyCode::LeftArrow;
    case SDLK_RIGHT:
      return KeyCode::RightArrow;
    case SDLK_SPACE:
      return KeyCode::Space;
    // Both keys share one held bit in Translate: with both down, the second press is dropped and
    // the first release of either ends the hold.
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return KeyCode::Return;
    case SDLK_ESCAPE:
      return KeyCode::Escape;
    case SDLK_TAB:
      return KeyCode::Tab;
    case SDLK_BACKSPACE:
      return KeyCode::Backspace;
    case SDLK_LSHIFT:
      return KeyCode::LeftShift;
    case SDLK_RSHIFT:
      return KeyCode::RightShift;
    default:
      return KeyCode::None;
  }
}

void SdlInputMapper::Pointer(std::vector<InputAction>& out, PointerInputEvent::Kind kind, int id,
                             Vector2 at) const {
  InputAction a;
  a.kind = InputAction::Kind::Pointer;
  a.pointer = {kind, id, at};
  out.push_back(a);
}

int SdlInputMapper::FingerId(SDL_FingerID sdl) const {
  for (const Finger& f : fingers_)
    if (f.sdl == sdl) return f.id;
  return -1;
}

// Pointers are cancelled rather than lifted, so no Up is reported that the user never made.
// Clearing the held state also means that a real release arriving later finds nothing held and is
// dropped.
void SdlInputMapper::ReleaseAll(std::vector<InputAction>& out) {
  for (int b = 0; b < 3; ++b)
    if (mouseHeld_[b]) {
      Pointer(out, PointerInputEvent::Kind::Cancel, kMousePointer[b], mouseAt_);
      mouseHeld_[b] = false;
    }
  for (const Finger& f : fingers_) Pointer(out, PointerInputEvent::Kind::Cancel, f.id, f.at);
  fingers_.clear();
  for (size_t k = 0; k < keysHeld_.size(); ++k)
    if (keysHeld_.test(k)) out.push_back(KeyAction(static_cast<KeyCode>(k), false));
  keysHeld_.reset();
}

void SdlInputMapper::Translate(const SDL_Event& event, std::vector<InputAction>& out) {
  using Kind = PointerInputEvent::Kind;
  switch (event.type) {
    case SDL_QUIT:
      out.push_back(Action(InputAction::Kind::Quit));
      break;
    case SDL_WINDOWEVENT:
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) out.push_back(Action(InputAction::Kind::Quit));
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        // Releases that happen while another window has the focus may never arrive, so everything
        // held is let go here, ahead of the FocusLost action.
        ReleaseAll(out);
        out.push_back(Action(InputAction::Kind::FocusLost));
      }
      if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) out.push_back(Action(InputAction::Kind::FocusGained));
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const bool down = event.type == SDL_KEYDOWN;
      if (down && event.key.repeat) break;
      const KeyCode key = KeyFromSdl(event.key.keysym.sym);
      if (key == KeyCode::None) break;
      const size_t k = static_cast<size_t>(key);
      if (keysHeld_.test(k) == down) break;  // a release the engine never saw pressed, or a second press
      keysHeld_.set(k, down);
      out.push_back(KeyAction(key, down));
      // Comes in addition to the Key action, so Input still sees Escape or P as an ordinary key.
      if (down && (key == KeyCode::Escape || key == KeyCode::P)) out.push_back(Action(InputAction::Kind::Pause));
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      // SDL can synthesise mouse events from touches; the finger cases already handle those, and
      // taking both would count one touch twice.
      if (event.button.which == SDL_TOUCH_MOUSEID) break;
      const int b = MouseButtonIndex(event.button.button);
      if (b < 0) break;
      const bool down = event.type == SDL_MOUSEBUTTONDOWN;
      if (mouseHeld_[b] == down) break;
      const Vector2 at = MousePosition(static_cast<float>(event.button.x), static_cast<float>(event.button.y));
      // Only presses are tested. A drag that began inside may end on a bar, and dropping that
      // release would leave the button held.
      if (down && !InViewport(at)) break;  // on a bar
      mouseHeld_[b] = down;
      mouseAt_ = at;
      Pointer(out, down ? Kind::Down : Kind::Up, kMousePointer[b], mouseAt_);
      break;
    }
    case SDL_MOUSEMOTION: {
      if (event.motion.which == SDL_TOUCH_MOUSEID) break;
      mouseAt_ = MousePosition(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y));
      bool any = false;
      for (int b = 0; b < 3; ++b)
        if (mouseHeld_[b]) {
          Pointer(out, Kind::Move, kMousePointer[b], mouseAt_);
          any = true;
        }
      // With no button held, the hover is reported under the left button's pointer; otherwise each
      // held button gets its own Move.
      if (!any) Pointer(out, Kind::Move, Input::kMouseLeft, mouseAt_);
      break;
    }
    case SDL_FINGERDOWN: {
      // The reverse of the mouse check: skips touches synthesised from the mouse, and a second
      // press of a finger already tracked.
      if (event.tfinger.touchId == SDL_MOUSE_TOUCHID || FingerId(event.tfinger.fingerId) >= 0) break;
      // Takes the lowest free id, so ids stay small and are reused: with 0 and 1 down, lifting 0
      // gives the next finger 0 again.
      int id = 0;
      while (std::any_of(fingers_.begin(), fingers_.end(), [id](const Finger& f) { return f.id == id; }))
        ++id;
      const Vector2 at = FingerPosition(event.tfinger.x, event.tfinger.y);
      if (!InViewport(at)) break;  // on a bar
      fingers_.push_back({event.tfinger.fingerId, id, at});
      Pointer(out, Kind::Down, id, at);
      break;
    }
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      if (event.tfinger.touchId == SDL_MOUSE_TOUCHID) break;
      auto it = std::find_if(fingers_.begin(), fingers_.end(),
                             [&](const Finger& f) { return f.sdl == event.tfinger.fingerId; });
      // Also drops the moves and lift of a finger that landed on a bar or was cancelled by
      // ReleaseAll.
      if (it == fingers_.end()) break;
      it->at = FingerPosition(event.tfinger.x, event.tfinger.y);
      const bool up = event.type == SDL_FINGERUP;
      Pointer(out, up ? Kind::Up : Kind::Move, it->id, it->at);
      // Erased only after Pointer has read the id and position through the iterator.
      if (up) fingers_.erase(it);
      break;
    }
    default:
      break;
  }
}

void DeliverInput(std::span<const InputAction> actions) {
  for (const InputAction& a : actions) {
    switch (a.kind) {
      case InputAction::Kind::Pointer:
        switch (a.pointer.kind) {
          case PointerInputEvent::Kind::Down:
            Input::PushPointerDown(a.pointer.pointerId, a.pointer.position);
            break;
          case PointerInputEvent::Kind::Move:
            Input::PushPointerMove(a.pointer.pointerId, a.pointer.position);
            break;
          case PointerInputEvent::Kind::Up:
            Input::PushPointerUp(a.pointer.pointerId, a.pointer.position);
            break;
          case PointerInputEvent::Kind::Cancel:
            Input::PushPointerCancel(a.pointer.pointerId);
            break;
        }
        break;
      case InputAction::Kind::Key:
        if (a.down)
          Input::PushKeyDown(a.key);
        else
          Input::PushKeyUp(a.key);
        break;
      case InputAction::Kind::Quit:
      case InputAction::Kind::Pause:
      case InputAction::Kind::FocusLost:
      case InputAction::Kind::FocusGained:
        break;  // the window system's
    }
  }
}

}  // namespace engine
