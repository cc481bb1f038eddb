#pragma once
// EventSystem: turns the frame's pointer events (engine/input/Input.h) into calls of the pointer
// handlers of screen UI components, in the engine's Input phase. Add it once per engine
// (`engine.AddSubsystem<EventSystem>()`); it makes sure the engine has an InputState.
//
// Routing, for each pointer (the mouse button or a finger) and each of its events in order:
//   hit       the topmost pointer target under the pointer: the last graphic in draw order (see
//             Canvas.h) that is a raycast target and contains the point. A target blocks: even when
//             nothing at or above it handles an event, the pointer does not reach what lies below.
//   down      the nearest object at or above the hit with a down handler gets OnPointerDown and
//             becomes the pressed object; without one, the nearest with a click handler becomes the
//             pressed object. The nearest with a drag handler becomes the drag object.
//   move      while pressed, once the pointer is `dragThreshold` pixels from the press position:
//             OnDrag to the drag object on every movement, wherever the pointer is.
//   up        OnPointerUp to the pressed object, wherever the pointer is; then OnPointerClick to it
//             when the nearest click handler at or above the hit under the release is that object.
//   cancel    like up, without the click.
//   enter/exit  on every event the hit and its ancestors are the hovered chain; objects that join it
//             get OnPointerEnter, objects that leave it OnPointerExit (deepest first). A finger
//             leaves everything after its up; the mouse stays where it is.
// All components of the receiving object that implement the handler and are enabled receive it.
// A component or object whose destruction is requested receives nothing more, so a handler that
// destroys a binding makes the next press reach nothing even within the same frame.
// An up or move within the same event as a position change first moves (and drags), then releases.
// Main thread only.

#include <map>
#include <memory>
#include <vector>

#include "engine/input/Input.h"
#include "engine/scene/Engine.h"
#include "engine/ui/PointerEventData.h"

namespace engine {

class Graphic;

class EventSystem : public Subsystem {
 public:
  EventSystem();

  float dragThreshold = 0.f;     ///< pixels from the press position before drags are sent
  float doubleClickTime = 0.3f;  ///< unscaled seconds between presses that count as one click series

  // The current engine's event system, or nullptr.
  static EventSystem* current();

  void Input() override;
  SubsystemRank rank() const override { return SubsystemRank::ScreenUi; }
  void SceneUnloading(Scene& scene) override;
  // Room for every graphic of the scene, shown or not, in the hit test's list: a panel shown in
  // play costs no heap at the next touch.
  void SceneReady(Scene& scene) override;

  // The object of the topmost pointer target under `screenPoint`, or nullptr.
  SceneObject* Raycast(Vector2 screenPoint);
  // The record of a pointer that has been seen, or nullptr.
  const PointerEventData* pointer(int pointerId) const;
  bool IsPointerOverGameObject(int pointerId) const;

 private:
  struct Pointer {
    PointerEventData data;
    bool pressed = false;
    bool seen = false;
    Ref<SceneObject> lastPress;
  };

  void Process(const PointerInputEvent& event);
  void MoveTo(Pointer& p, Vector2 position, bool allowDrag);
  void Press(Pointer& p);
  void Release(Pointer& p, bool allowClick);
  void UpdateHover(Pointer& p, SceneObject* hit);

  // The pointers seen since the scene loaded, by id, and records ready for new ones: made at the
  // start with room for their hover chains, so the first touch of a level allocates nothing.
  std::vector<std::pair<int, std::shared_ptr<Pointer>>> pointers_;
  std::vector<std::shared_ptr<Pointer>> sparePointers_;
  static constexpr size_t kPointers = 8, kHoverDepth = 32;
  std::vector<Graphic*> scratch_;
  std::vector<Ref<SceneObject>> hoverChain_, hoverPrevious_;  // UpdateHover's, reused
};

}  // namespace engine
