/*
 * Turns one pointer's press and drags, or held keys while nothing touches the stick, into a
 * direction no longer than 1. OnPointerDown claims a pointer and places the ring, Follow derives
 * the input from the ring's centre, and Release clears it. Keyboard input is read afresh by
 * Direction, while Update only drives the ghost that displays it. Touch and ghost share the same
 * ring and knob, so the ghost has to be taken down before a touch uses them.
 */
#include "engine/ui/FloatingJoystick.h"

#include <algorithm>

#include "engine/data/TypeRegistry.h"
#include "engine/input/Input.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RectTransform.h"

namespace engine {

Vector2 FloatingJoystick::Direction() const {
  // A touch outranks the keys even when it reads zero, for example inside the dead zone.
  if (touched_) return input_;
  return keyboardFallback ? KeyboardInput() : Vector2::zero();
}

Vector2 FloatingJoystick::KeyboardInput() {
  auto held = [](KeyCode a, KeyCode b) { return Input::GetKey(a) || Input::GetKey(b); };
  // Opposite directions cancel: RightArrow and A held together give 1 - 1 = 0.
  const float x = (held(KeyCode::RightArrow, KeyCode::D) ? 1.f : 0.f) - (held(KeyCode::LeftArrow, KeyCode::A) ? 1.f : 0.f);
  const float y = (held(KeyCode::UpArrow, KeyCode::W) ? 1.f : 0.f) - (held(KeyCode::DownArrow, KeyCode::S) ? 1.f : 0.f);
  // Up and right together give (1, 1), about 1.41 long, which is shortened to about (0.71, 0.71).
  return Vector2::ClampMagnitude({x, y}, 1.f);
}

void FloatingJoystick::Awake() { ShowBackground(false); }

void FloatingJoystick::Update() {
  // A touch or a disabled fallback counts as no keys, so a ghost left over from earlier frames is
  // hidden below.
  const Vector2 keys = !touched_ && keyboardFallback ? KeyboardInput() : Vector2::zero();
  if (keys != Vector2::zero())
    ShowGhost(keys);
  else if (ghost_)
    HideGhost();
}

void FloatingJoystick::ShowGhost(Vector2 direction) {
  RectTransform* ring = background.get();
  RectTransform* area = GetComponent<RectTransform>();
  if (!ring || !area) return;
  // The alphas are saved and faded only when the ghost first appears. Doing it on every frame
  // would save the faded value and fade it again: with a share of 0.55, 1 becomes 0.55, then about
  // 0.30.
  if (!ghost_) {
    ghost_ = true;
    const float share = std::clamp(ghostAlpha, 0.f, 1.f);
    if (Image* image = ring->GetComponent<Image>()) ringAlpha_ = image->alpha(), image->SetAlpha(ringAlpha_ * share);
    if (RectTransform* knob = handle.get())
      if (Image* image = knob->GetComponent<Image>()) knobAlpha_ = image->alpha(), image->SetAlpha(knobAlpha_ * share);
    ShowBackground(true);
  }
  const Rect r = area->rect();
  // Placed anew on each call, so the ghost keeps its relative place if the area changes size. An
  // area 800 wide starting at x = 0 with ghostPosition.x 0.5 puts the pivot at 400.
  ring->MovePivotTo(r.position() + Vector2(r.width * ghostPosition.x, r.height * ghostPosition.y));
  if (RectTransform* knob = handle.get()) knob->anchoredPosition = direction * (ring->rect().width * 0.5f * handleRange);
}

void FloatingJoystick::HideGhost() {
  // Without a ghost the saved alphas may be the initial 1 or out of date, so they must not be
  // written back.
  if (!ghost_) return;
  ghost_ = false;
  if (RectTransform* ring = background.get())
    if (Image* image = ring->GetComponent<Image>()) image->SetAlpha(ringAlpha_);
  if (RectTransform* knob = handle.get()) {
    if (Image* image = knob->GetComponent<Image>()) image->SetAlpha(knobAlpha_);
    knob->anchoredPosition = Vector2::zero();
  }
  ShowBackground(false);
}

void FloatingJoystick::OnPointerDown(PointerEventData& eventData) {
  // A second pointer cannot take over a held stick, but another press with the same id is accepted
  // and places the ring again.
  if (touched_ && eventData.pointerId != pointerId_) return;
  // Must come before the ring is shown: it restores the alphas and also deactivates the ring.
  HideGhost();
  touched_ = true;
  pointerId_ = eventData.pointerId;
  if (RectTransform* ring = background.get()) {
    ShowBackground(true);
    // The ring moves before Follow measures from its centre, so with a centred pivot the first
    // input is zero.
    ring->MovePivotTo(ring->ScreenToCanvasPoint(eventData.position));
  }
  Follow(eventData.position);
}

void FloatingJoystick::OnDrag(PointerEventData& eventData) {
  if (touched_ && eventData.pointerId == pointerId_) Follow(eventData.position);
}

void FloatingJoystick::OnPointerUp(PointerEventData& eventData) {
  if (touched_ && eventData.pointerId == pointerId_) Release(true);
}

// Activation is left alone here: this runs inside the engine's own (de)activation walk.
void FloatingJoystick::OnDisable() {
  if (ghost_) {  // the alphas come back; the ring's activation is left as it is
    ghost_ = false;
    if (RectTransform* ring = background.get())
      if (Image* image = ring->GetComponent<Image>()) image->SetAlpha(ringAlpha_);
    if (RectTransform* knob = handle.get())
      if (Image* image = knob->GetComponent<Image>()) image->SetAlpha(knobAlpha_);
  }
  Release(false);
}

void FloatingJoystick::Follow(Vector2 screenPosition) {
  // Cleared first so that the early returns below leave no stale direction.
  input_ = Vector2::zero();
  RectTransform* ring = background.get();
  if (!ring) return;
  const Rect r = ring->rect();
  const float radius = r.width * 0.5f;
  // Written as a negated test so that a NaN width is turned away as well as zero or a negative
  // one, before the division.
  if (!(radius > 0.f)) return;
  const Vector2 offset = ring->ScreenToCanvasPoint(screenPosition) - r.center();
  // With a ring 200 wide the radius is 100, so an offset of (150, 0) becomes (1.5, 0) and is
  // clamped to (1, 0).
  Vector2 in = Vector2::ClampMagnitude(offset / radius, 1.f);
  // The dead zone cuts without rescaling: at 0.2, a length of 0.19 reads zero while 0.21 stays
  // 0.21.
  if (in.magnitude() < deadZone) in = Vector2::zero();
  input_ = in;
  if (RectTransform* knob = handle.get()) knob->anchoredPosition = in * (radius * handleRange);
}

void FloatingJoystick::Release(bool hideBackground) {
  touched_ = false;
  input_ = Vector2::zero();
  if (RectTransform* knob = handle.get()) knob->anchoredPosition = Vector2::zero();
  if (hideBackground) ShowBackground(false);
}

void FloatingJoystick::ShowBackground(bool shown) {
  if (RectTransform* ring = background.get()) ring->sceneObject().SetActive(shown);
}

void FloatingJoystick::Register(TypeRegistry& types) {
  types.Type<FloatingJoystick>("FloatingJoystick")
      .Field("background", &FloatingJoystick::background)
      .Field("handle", &FloatingJoystick::handle)
      .Field("handleRange", &FloatingJoystick::handleRange)
      .Field("deadZone", &FloatingJoystick::deadZone)
      .Field("keyboardFallback", &FloatingJoystick::keyboardFallback)
      .Field("ghostPosition", &FloatingJoystick::ghostPosition)
      .Field("ghostAlpha", &FloatingJoystick::ghostAlpha);
}

}  // namespace engine
