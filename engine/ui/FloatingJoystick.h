#pragma once
// FloatingJoystick: a thumb stick that appears where the finger lands within its touch area.
//
// Set-up: the component sits on the touch area (a RectTransform with a graphic that catches the
// pointer); `background` is the stick's ring, a child of the area with a centred pivot, and
// `handle` the knob, a child of the ring anchored and pivoted at its centre. The radius is half the
// ring's width, in canvas units. Disabling the component forgets the touch (values 0, 0).
//
// Frame by frame, for the finger that pressed it (other fingers are ignored until it is lifted):
//   | event                 | ring                     | knob                              | Horizontal, Vertical   |
//   |-----------------------|--------------------------|-----------------------------------|------------------------|
//   | not touched           | hidden                   | centred                           | 0, 0 (or the keyboard) |
//   | down at P in the area | shown, centred on P      | centred                           | 0, 0                   |
//   | drag to P + d         | stays at P               | at d, clamped to radius×handleRange | d / radius, length <= 1 |
//   | up                    | hidden                   | centred                           | 0, 0                   |
//   | keys held, untouched  | ghost: shown at          | at the keys' direction × radius × | the keyboard's         |
//   |                       | ghostPosition, faded     | handleRange, faded                |                        |
//   | keys released         | hidden, alpha restored   | centred, alpha restored           | 0, 0                   |
// Screen right is +Horizontal and screen up +Vertical. An input shorter than `deadZone` reads 0, 0.
// The values change in the frame's Input phase, so physics steps, updates and routines of the same
// frame read them.
//
// Keyboard fallback (desktop): while the stick is not touched and `keyboardFallback` is on, the
// arrows and W A S D give -1, 0 or 1 per axis, with diagonals shortened to length 1. While they
// steer, a ghost of the stick shows it (Update): the ring at `ghostPosition` of the touch area
// with the knob pushed the keys' way, both at `ghostAlpha` of their images' own alpha. A touch
// ends the ghost at once and the stick jumps under the finger.

#include "engine/math/Vector2.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/ui/PointerHandlers.h"

namespace engine {

class TypeRegistry;

class RectTransform;

class FloatingJoystick : public Component, public IPointerDownHandler, public IDragHandler, public IPointerUpHandler {
 public:
  Ref<RectTransform> background;
  Ref<RectTransform> handle;
  float handleRange = 1.f;  ///< knob travel as a share of the radius
  float deadZone = 0.f;     ///< 0..1 of the radius
  bool keyboardFallback = true;
  Vector2 ghostPosition{0.5f, 0.22f};  ///< where the keyboard's ghost stands, 0..1 of the touch area
  float ghostAlpha = 0.55f;            ///< the ghost's share of the ring's and knob's alpha, 0..1

  float Horizontal() const { return Direction().x; }
  float Vertical() const { return Direction().y; }
  Vector2 Direction() const;
  bool isTouched() const { return touched_; }
  bool isGhostShown() const { return ghost_; }

  void Awake() override;
  void Update() override;
  void OnDisable() override;
  void OnPointerDown(PointerEventData& eventData) override;
  void OnDrag(PointerEventData& eventData) override;
  void OnPointerUp(PointerEventData& eventData) override;

  static void Register(TypeRegistry& types);

 private:
  static Vector2 KeyboardInput();
  void Follow(Vector2 screenPosition);
  void Release(bool hideBackground);
  void ShowBackground(bool shown);
  void ShowGhost(Vector2 direction);
  void HideGhost();

  Vector2 input_;
  int pointerId_ = 0;
  bool touched_ = false;
  bool ghost_ = false;
  float ringAlpha_ = 1.f, knobAlpha_ = 1.f;  // the images' own alphas while the ghost fades them
};

}  // namespace engine
