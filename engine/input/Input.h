#pragma once
// Device input as the engine sees it: pointer events (mouse and touches) and key states. The window
// and the tests feed it; the screen UI's event system and the immediate-mode GUI read it.
//
// Conventions:
//   - Pointer positions are screen pixels with the origin at the bottom-left corner and y up (the
//     space of the screen canvas). The immediate-mode GUI turns them into its own top-left space.
//   - Pointer ids: a touch uses its finger id (0, 1, ...). The mouse has one pointer per button:
//     kMouseLeft (-1), kMouseRight (-2), kMouseMiddle (-3); a move with no button held moves
//     kMouseLeft (hover).
//   - Events pushed between two frames become that next frame's events in its Input phase, and
//     stay readable for the whole frame: FramePointerEvents for the event system, FrameReleases for
//     GUI buttons, GetKeyDown / GetKeyUp for keys. A key pressed and released between two frames
//     reads as down and up in the next frame, and not as held.
// The state belongs to the current engine (its InputState subsystem), created by the first push or
// by the event system. Reads without one answer "nothing happened". Main thread only.

#include <bitset>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/math/Vector2.h"
#include "engine/scene/Engine.h"

namespace engine {

enum class KeyCode : uint8_t {
  None,
  UpArrow, DownArrow, LeftArrow, RightArrow,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
  Space, Return, Escape, Tab, Backspace, LeftShift, RightShift,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Count
};

enum class PointerButton : uint8_t { Left, Right, Middle };

struct PointerInputEvent {
  enum class Kind : uint8_t {
    Down,    ///< the pointer touches or its button is pressed
    Move,    ///< it moves (pressed or hovering)
    Up,      ///< it is released
    Cancel,  ///< the platform took it away (no click)
  };
  Kind kind = Kind::Move;
  int pointerId = -1;
  Vector2 position;  ///< screen pixels, bottom-left origin; ignored by Cancel
};

// A press that ended in this frame: where it started and where it was released.
struct PointerRelease {
  int pointerId = -1;
  Vector2 pressPosition;  ///< screen pixels, bottom-left origin
  Vector2 position;       ///< release position, same space
  bool cancelled = false;
};

class InputState : public Subsystem {
 public:
  // The engine's input state, added to it when it has none yet. Callable anywhere, inside a pass
  // too: one added during a pass takes part from the next pass on (Engine::AddSubsystem).
  static InputState& Ensure(Engine& engine);
  // The current engine's input state, or nullptr.
  static InputState* Find();

  // Room for a frame's events and presses from the start: touches in play allocate nothing.
  InputState();

  void Input() override;
  SubsystemRank rank() const override { return SubsystemRank::Input; }

  void PushPointer(const PointerInputEvent& event) { queuedPointers_.push_back(event); }
  void PushKey(KeyCode key, bool down) { queuedKeys_.push_back({key, down}); }

  std::span<const PointerInputEvent> framePointerEvents() const { return framePointers_; }
  std::span<const PointerRelease> frameReleases() const { return frameReleases_; }
  bool IsPressed(int pointerId) const;

  bool GetKey(KeyCode key) const { return held_.test(Index(key)); }
  bool GetKeyDown(KeyCode key) const { return down_.test(Index(key)); }
  bool GetKeyUp(KeyCode key) const { return up_.test(Index(key)); }

 private:
  struct KeyEvent {
    KeyCode key;
    bool down;
  };
  struct Press {
    int pointerId;
    Vector2 pressPosition;
  };
  static constexpr size_t kKeys = static_cast<size_t>(KeyCode::Count);
  static size_t Index(KeyCode key) { return static_cast<size_t>(key) % kKeys; }
  void TrackPress(const PointerInputEvent& event);

  std::vector<PointerInputEvent> queuedPointers_, framePointers_;
  std::vector<PointerRelease> frameReleases_;
  std::vector<Press> presses_;
  std::vector<KeyEvent> queuedKeys_;
  std::bitset<kKeys> held_, down_, up_;
};

namespace Input {
inline constexpr int kMouseLeft = -1;
inline constexpr int kMouseRight = -2;
inline constexpr int kMouseMiddle = -3;

// The button a pointer id stands for (touches count as the left button).
PointerButton ButtonOf(int pointerId);
inline bool IsTouch(int pointerId) { return pointerId >= 0; }

// ---- feeding (window, tests) ----
void PushPointerDown(int pointerId, Vector2 position);
void PushPointerMove(int pointerId, Vector2 position);
void PushPointerUp(int pointerId, Vector2 position);
void PushPointerCancel(int pointerId);
void PushKeyDown(KeyCode key);
void PushKeyUp(KeyCode key);

// ---- reading ----
bool GetKey(KeyCode key);      ///< held now
bool GetKeyDown(KeyCode key);  ///< went down in this frame
bool GetKeyUp(KeyCode key);    ///< went up in this frame
}  // namespace Input

}  // namespace engine
