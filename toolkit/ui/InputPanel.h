#pragma once
// InputPanel: the scene's touch surface. An image on a screen canvas receives the pointer; the panel
// turns the drag, down, up and exit that the event system delivers to it into public events.
//
// Positions and deltas are passed on in a reference space 1536 units wide: both axes are multiplied
// by k = 1536 / the screen width in pixels, read at each event (so a point's reference y depends on
// the width too). Per handler, in this order:
//   drag  OnDragDelta (delta), OnDragPosition (position), OnDragFullInfo (record)
//   down  OnPointDownPosition (position), OnPointerDownEvent, OnPointerDownFullInfo (record)
//   up    OnPointerUpPosition (position), OnPointerUpEvent, OnPointerUpFullInfo (record)
//   exit  OnPointerExitPosition (position), OnPointerExitEvent, OnPointerExitFullInfo (record)
// Disable() switches the surface's image off, so the pointer passes the surface by, and none of the
// twelve events is raised until Enable(): not even the drag, up and exit of a press already under
// way, nor the rest of a handler whose listener disabled the panel.

#include "engine/math/Vector2.h"
#include "engine/scene/Ref.h"
#include "engine/ui/Image.h"
#include "engine/ui/PointerHandlers.h"
#include "toolkit/core/SceneSingleton.h"
#include "toolkit/ui/InputEvents.h"

namespace engine {
class TypeRegistry;
}  // namespace engine

namespace EngineExtensions {

class InputPanel : public SceneSingleton<InputPanel>,
                   public engine::IDragHandler,
                   public engine::IPointerDownHandler,
                   public engine::IPointerUpHandler,
                   public engine::IPointerExitHandler {
 public:
  static constexpr float kReferenceWidth = 1536.f;

  PointerEventDataEvent OnDragFullInfo;
  PointerEventDataEvent OnPointerDownFullInfo;
  PointerEventDataEvent OnPointerUpFullInfo;
  PointerEventDataEvent OnPointerExitFullInfo;
  PositionEvent OnDragDelta;
  PositionEvent OnDragPosition;
  PositionEvent OnPointDownPosition;
  PositionEvent OnPointerUpPosition;
  PositionEvent OnPointerExitPosition;
  EmptyEvent OnPointerDownEvent;
  EmptyEvent OnPointerUpEvent;
  EmptyEvent OnPointerExitEvent;

  void Awake() override;

  void OnDrag(engine::PointerEventData& eventData) override;
  void OnPointerDown(engine::PointerEventData& eventData) override;
  void OnPointerUp(engine::PointerEventData& eventData) override;
  void OnPointerExit(engine::PointerEventData& eventData) override;

  // Lets the surface receive the pointer again / lets the pointer pass it by.
  void Enable();
  void Disable();

  // A pixel position or delta in reference units, for the screen as it is now.
  static engine::Vector2 ToReference(engine::Vector2 pixels);

  // The twelve events, in their order, with their headings; Enable and Disable as operations.
  static void Register(engine::TypeRegistry& types);

 private:
  engine::Ref<engine::Image> inputImage;  // the image on this object, taken on creation
  bool disabled = false;                   // between Disable() and Enable()
};

}  // namespace EngineExtensions
