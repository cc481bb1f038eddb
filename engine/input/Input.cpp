/*
 * Turns pushed pointer and key events into per-frame state. Pushes only queue; InputState::Input
 * then moves the queue into the frame, pairs presses with releases and works out which keys
 * changed. Open presses and held keys carry over from frame to frame, while events, releases and
 * key changes are replaced each time. Pushing creates the state on demand, but reading never does.
 */
#include "engine/input/Input.h"

#include <algorithm>

namespace engine {

InputState& InputState::Ensure(Engine& engine) {
  if (InputState* state = engine.GetSubsystem<InputState>()) return *state;
  return engine.AddSubsystem<InputState>();
}

InputState::InputState() {
  constexpr size_t kRoom = 16;
  // Both pointer buffers get room because Input() swaps them every frame.
  queuedPointers_.reserve(kRoom);
  framePointers_.reserve(kRoom);
  frameReleases_.reserve(kRoom);
  presses_.reserve(kRoom);
  queuedKeys_.reserve(kRoom);
}

InputState* InputState::Find() {
  // Asks for a current engine first, so reads outside one get nullptr.
  return Engine::HasCurrent() ? Engine::Current().GetSubsystem<InputState>() : nullptr;
}

void InputState::Input() {
  // Clearing comes before the swap: the queue receives the emptied buffer, whereas the other order
  // would throw away the new events. Swapping also keeps both allocations.
  framePointers_.clear();
  framePointers_.swap(queuedPointers_);
  frameReleases_.clear();
  for (const PointerInputEvent& event : framePointers_) TrackPress(event);

  down_.reset();
  up_.reset();
  for (const KeyEvent& event : queuedKeys_) {
    size_t i = Index(event.key);
    if (event.down) {
      // Only a change of state counts, so a repeated down for a held key sets nothing. Down then
      // up in one batch sets both flags and leaves the key not held; up then down on a held key
      // sets both and leaves it held.
      if (!held_.test(i)) down_.set(i);
      held_.set(i);
    } else {
      if (held_.test(i)) up_.set(i);
      held_.reset(i);
    }
  }
  queuedKeys_.clear();
}

// Keeps at most one open press per pointer id and adds a release when it ends. A press may stay
// open over many frames.
void InputState::TrackPress(const PointerInputEvent& event) {
  auto it = std::find_if(presses_.begin(), presses_.end(),
                         [&](const Press& p) { return p.pointerId == event.pointerId; });
  switch (event.kind) {
    case PointerInputEvent::Kind::Down:
      if (it != presses_.end()) {
        // A second down without an up: the first press ends where the new one begins.
        frameReleases_.push_back({event.pointerId, it->pressPosition, event.position, false});
        it->pressPosition = event.position;
      } else {
        presses_.push_back({event.pointerId, event.position});
      }
      break;
    case PointerInputEvent::Kind::Up:
    case PointerInputEvent::Kind::Cancel:
      // An up or cancel with no open press yields no release.
      if (it == presses_.end()) break;
      // A cancel's own position is not used; the release reports the press position instead. The
      // entry must be copied before the erase below, which invalidates `it`.
      frameReleases_.push_back({event.pointerId, it->pressPosition,
                                event.kind == PointerInputEvent::Kind::Up ? event.position : it->pressPosition,
                                event.kind == PointerInputEvent::Kind::Cancel});
      presses_.erase(it);
      break;
    case PointerInputEvent::Kind::Move:
      break;
  }
}

bool InputState::IsPressed(int pointerId) const {
  return std::any_of(presses_.begin(), presses_.end(), [&](const Press& p) { return p.pointerId == pointerId; });
}

namespace Input {

PointerButton ButtonOf(int pointerId) {
  switch (pointerId) {
    case kMouseRight: return PointerButton::Right;
    case kMouseMiddle: return PointerButton::Middle;
    // Touch ids, the left mouse button and unknown ids all land here.
    default: return PointerButton::Left;
  }
}

namespace {
void Push(PointerInputEvent::Kind kind, int pointerId, Vector2 position) {
  InputState::Ensure(Engine::Current()).PushPointer({kind, pointerId, position});
}
}  // namespace

void PushPointerDown(int pointerId, Vector2 position) { Push(PointerInputEvent::Kind::Down, pointerId, position); }
void PushPointerMove(int pointerId, Vector2 position) { Push(PointerInputEvent::Kind::Move, pointerId, position); }
void PushPointerUp(int pointerId, Vector2 position) { Push(PointerInputEvent::Kind::Up, pointerId, position); }
void PushPointerCancel(int pointerId) { Push(PointerInputEvent::Kind::Cancel, pointerId, {}); }
void PushKeyDown(KeyCode key) { InputState::Ensure(Engine::Current()).PushKey(key, true); }
void PushKeyUp(KeyCode key) { InputState::Ensure(Engine::Current()).PushKey(key, false); }

bool GetKey(KeyCode key) {
  const InputState* s = InputState::Find();
  return s && s->GetKey(key);
}
bool GetKeyDown(KeyCode key) {
  const InputState* s = InputState::Find();
  return s && s->GetKeyDown(key);
}
bool GetKeyUp(KeyCode key) {
  const InputState* s = InputState::Find();
  return s && s->GetKeyUp(key);
}

}  // namespace Input

}  // namespace engine
