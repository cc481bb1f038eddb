#pragma once
// Human: the bag carrier the player steers with the floating joystick. It picks bags up by running
// into them, carries them as a stack in front of it (slot i at local height elementHoldPositionY + i,
// local z elementHoldPositionZ) and, inside a collector area, hands the bags of the area's colour
// to the front passenger, topmost first.
//
// Pickup of a bag into slot s (times from the bump, with the defaults collectTime 0.5):
//   | t (s)   | rotation   | local x, z            | local y                                    |
//   |---------|------------|-----------------------|--------------------------------------------|
//   | 0       | tween to 0 | tween to 0, holdZ     | tween to elementJumpValue + s (out-sine)   |
//   | 0.5     | at 0       | at 0, holdZ           | tween to elementHoldPositionY + s (in-sine)|
//   | 1.0     |            |                       | at elementHoldPositionY + s                |
// Throwing inside a collector (ElementThrowRoutine): the first matching bag goes at once, then one
// every throwTime seconds (0.3); each pass scans from the top of the stack down. After each
// hand-over, ReorderElements drops every bag to its slot, one per 0.1 s from the bottom, over
// 0.5 s each with out-back.
// The stack accepts a bag while it holds at most elementLimit bags, so it can reach
// elementLimit + 1 (21 with the default 20).

#include <vector>

#include "engine/core/ListenerList.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Routine.h"
#include "game/characters/Player.h"

namespace engine {
class FloatingJoystick;
class Collider;
struct Collision;
}  // namespace engine
class Element;
class Passenger;
class Section;

class Human : public Player {
 public:
  engine::Ref<engine::FloatingJoystick> joystick;  ///< the steering control
  std::vector<engine::Ref<Element>> elements;      ///< the carried stack, bottom first; index = slot
  float collectTime = 0.5f;                        ///< seconds of each pickup tween and each half of the hop
  float throwTime = 0.3f;                          ///< seconds between two passes of the throw routine
  float elementJumpValue = 3.f;                    ///< local height of the hop's top above slot 0
  float elementHoldPositionZ = 2.f;                ///< local z of the stack
  float elementHoldPositionY = 1.f;                ///< local height of slot 0; one unit per slot
  int elementLimit = 20;                           ///< a pickup is refused only while the stack holds more

  // Run-time listeners for what the player should feel and learn (not scene data). onPickup runs
  // at the end of a pickup, the bag already on top of `elements`; onHandOver once the bag is out
  // of `elements` and the passenger out of the rosters, before the win check.
  engine::ListenerList<void(Element&)> onPickup;
  engine::ListenerList<void(Element&, Passenger&)> onHandOver;

  // Starts "InputRoutine", then shows the Gameplay and Input panels without hiding others.
  void StartGame();
  void PrepareForPlay() override;

  engine::Routine InputRoutine();
  // Serves `ground` while the carrier stands in its collector. Started as "ElementThrowRoutine".
  engine::Routine ElementThrowRoutine(engine::Ref<Section> ground);
  // Hands `element` to the front passenger of `ground`.
  void ElementPlacement(Element& element, Section& ground);

  void OnCollisionEnter(const engine::Collision& collision) override;
  void OnTriggerEnter(engine::Collider& other) override;
  void OnTriggerExit(engine::Collider& other) override;

  // The Player fields, then these in order; operation StartGame; routines MoveRoutine,
  // InputRoutine, ReorderElements. ElementThrowRoutine takes its section, so it is started from
  // code under its name (and stopped by that name).
  static void Register(engine::TypeRegistry& types);

 private:
  engine::Routine ReorderElements();
};
