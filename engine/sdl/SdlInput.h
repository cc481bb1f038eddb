#pragma once
// SdlInput: what the window's SDL events mean to the engine's input (engine/input/Input.h).
//
//   mouse buttons      left, right, middle press and release pointers kMouseLeft (-1),
//                      kMouseRight (-2), kMouseMiddle (-3); motion moves every held button's
//                      pointer, or kMouseLeft (hovering) when none is held. Other buttons and
//                      mouse events SDL made up from touches are ignored.
//   touch fingers      each finger is a pointer with the smallest free id from 0, kept until it is
//                      lifted (SDL's own finger ids are arbitrary numbers); touches SDL made up
//                      from the mouse are ignored.
//   positions          pixels of the game's viewport (the letterboxed picture inside the
//                      drawable, engine/core/Letterbox.h; the whole drawable until SetViewport)
//                      with the origin at its bottom-left and y up: mouse points are scaled by
//                      drawable / window size and flipped; finger positions (0..1 of the window,
//                      y down) are scaled to the drawable and flipped; then the viewport's origin
//                      is taken off. A press or finger that goes down on the bars is ignored (with
//                      its moves and release); one that started inside is followed outside too.
//   keys               arrows, A-Z, 0-9, F1-F12, space, return (and keypad enter), escape, tab,
//                      backspace and both shifts, by the key's meaning in the active layout; key
//                      repeats are dropped.
//   quit               the window's close button or SDL's quit request.
//   pause              Escape or P going down (the key still reaches the engine as a key); the
//                      window system toggles its pause with it.
//   focus lost         every held pointer is cancelled and every held key released, so nothing
//                      stays pressed while the window is in the background; then FocusLost.
//   focus gained       FocusGained.
// Translate is pure (no SDL calls), so tests feed it made-up events. Main thread only.

#include <SDL_events.h>

#include <bitset>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/core/Letterbox.h"
#include "engine/input/Input.h"

namespace engine {

struct InputAction {
  enum class Kind : uint8_t { Pointer, Key, Quit, Pause, FocusLost, FocusGained };
  Kind kind = Kind::Pointer;
  PointerInputEvent pointer;    ///< Pointer
  KeyCode key = KeyCode::None;  ///< Key
  bool down = false;            ///< Key: pressed (true) or released
};

class SdlInputMapper {
 public:
  // The window's size in points and its drawable's in pixels.
  void SetSizes(int windowWidth, int windowHeight, int drawableWidth, int drawableHeight);
  // The game's picture inside the drawable, in drawable pixels, origin bottom-left.
  void SetViewport(PixelRect viewport);

  // Appends what `event` means (nothing for events the engine does not use).
  void Translate(const SDL_Event& event, std::vector<InputAction>& out);
  // Cancels held pointers and releases held keys.
  void ReleaseAll(std::vector<InputAction>& out);

  static KeyCode KeyFromSdl(SDL_Keycode key);
  Vector2 MousePosition(float x, float y) const;   ///< window points, y down -> viewport pixels, y up
  Vector2 FingerPosition(float x, float y) const;  ///< 0..1, y down -> viewport pixels, y up
  bool InViewport(Vector2 position) const;         ///< a viewport position on the picture, not a bar

 private:
  struct Finger {
    SDL_FingerID sdl;
    int id;
    Vector2 at;
  };
  void Pointer(std::vector<InputAction>& out, PointerInputEvent::Kind kind, int id, Vector2 at) const;
  int FingerId(SDL_FingerID sdl) const;

  float windowWidth_ = 1.f, windowHeight_ = 1.f, drawableWidth_ = 1.f, drawableHeight_ = 1.f;
  PixelRect viewport_;
  bool viewportSet_ = false;
  bool mouseHeld_[3] = {};  // left, right, middle
  Vector2 mouseAt_;
  std::vector<Finger> fingers_;
  std::bitset<static_cast<size_t>(KeyCode::Count)> keysHeld_;
};

// Feeds the pointer and key actions to the current engine's input; the others are the caller's.
void DeliverInput(std::span<const InputAction> actions);

}  // namespace engine
