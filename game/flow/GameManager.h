#pragma once
// GameManager: the hub of one level's play, once per scene (SceneSingleton).
//
// It holds the level's roster and never fills it itself: sections add their bags, passengers and
// themselves when they are created; the spawner moves bags from `elements` to `activeElements` at
// release; the carrier takes bags out of `activeElements` at pickup and passengers out of
// `passengers` when it serves them; a bag takes itself out of `activeElements` when it is lost.
// The lists only refer to scene objects; the scene owns them.
//
// Phases (no state variable is authored; they follow from what has run):
//   waiting for the tap -> StartGame -> playing -> CheckLevelWin / CheckLevelFail -> won / lost.
// A level whose bags can no longer serve its queues is lost too (CheckLevelDeadEnd): run where
// the counts change -- a release, a pickup, a loss, a bag onto the black floor, a hand-over --
// and, because a bag comes to rest without any event, once per second of game time while the
// level runs (RestingBagRoutine), never per frame.
// A level ends once: a check that arrives after the end (a bag released onto the stopped belt and
// lost later, say) changes nothing, so each level gives one finished event, one end panel, one
// pulse and one log line. Won and lost end only with a scene reload (LevelManager).
// Main thread only: StartGame from the input event, the checks from physics callbacks and the
// carrier's routines.

#include <vector>

#include "engine/scene/Ref.h"
#include "engine/scene/Routine.h"
#include "engine/scene/SceneObject.h"
#include "game/flow/LoseReason.h"
#include "toolkit/core/SceneSingleton.h"

namespace engine {
class TypeRegistry;
}
class Human;
class ElementSpawner;
class Ground;
class Element;
class Passenger;
class Section;

class GameManager : public EngineExtensions::SceneSingleton<GameManager> {
 public:
  // ---- authored in the scene ----
  engine::Ref<Human> human;                    ///< the player's bag carrier
  engine::Ref<ElementSpawner> elementSpawner;  ///< releases the waiting bags onto the belt
  engine::Ref<engine::SceneObject> confetti;   ///< activated on a win
  engine::Ref<Ground> ground;                  ///< the belt's moving body (component disabled at load)
  engine::Ref<engine::SceneObject>
      beltStraight;  ///< the belt's visible piece; its animator runs with the belt
  // ---- the roster ----
  std::vector<engine::Ref<Element>> elements;            ///< bags not yet released, in release order
  std::vector<engine::Ref<Element>> activeElements;      ///< released bags still free in the hall
  std::vector<engine::Ref<Passenger>> passengerPrefabs;  ///< authored: the passenger templates
  std::vector<engine::Ref<Passenger>> passengers;        ///< every waiting passenger, all sections
  std::vector<engine::Ref<Section>> sections;            ///< every collector section of the level

  // Sets the target frame rate to 60.
  void Awake() override;

  // Start of play, bound in the scene to the first tap on the input surface: level-started
  // event, the tap binding removed, gameplay and input panels, the carrier steering, a medium
  // pulse, the belt and its animation on, the spawn routine started.
  void StartGame();
  void PrepareForPlay() override;
  // Ends the level as won when no section has a waiting passenger.
  void CheckLevelWin();
  // Ends the level as lost when no released bag is free in the hall while passengers wait; else
  // runs CheckLevelDeadEnd. Called by a bag that has been lost.
  void CheckLevelFail();
  // Ends the level as lost when, for some colour, the bags still in play (waiting for release,
  // free in the hall, carried) are fewer than that colour's waiting passengers: such a level could
  // never be won, and no further loss might come to end it. A free bag that touched the black floor
  // (its collider off) is on its way out of the hall and not counted; nor is one that two looks of
  // RestingBagRoutine in a row found at rest where the carrier cannot reach it (Reach.h): on the
  // belt's far rail, pressed behind the belt's head, beyond the queues. A bag still moving counts.
  // Allocates nothing.
  void CheckLevelDeadEnd();
  // From the start of play until the level ends, once per kRestingCheckSeconds of game time: marks
  // each free bag at rest (below kRestingSpeed) out of the carrier's reach (Element::strandedLooks),
  // then CheckLevelDeadEnd. Started by StartGame as "RestingBagRoutine". Allocates nothing.
  engine::Routine RestingBagRoutine();

  static constexpr float kRestingSpeed = 0.05f;       ///< metres per second: below it a bag is at rest
  static constexpr float kRestingCheckSeconds = 1.f;  ///< game seconds between two looks at resting bags
  static constexpr int kStrandedLooks = 2;            ///< looks in a row that make a resting bag stranded

  // Whether the level has been won or lost in this scene.
  bool levelEnded() const { return levelEnded_; }
  // Why it was lost; meaningful once it has ended without a win.
  LoseReason loseReason() const { return loseReason_; }

  // Fields in the order above; operations StartGame, CheckLevelWin, CheckLevelFail; routine
  // RestingBagRoutine.
  static void Register(engine::TypeRegistry& types);

 private:
  // The steps the win and the fail share, in their order; `won` picks the panel, the confetti,
  // the animator state and the log line; `reason` is the lose panel's line.
  void EndLevel(bool won, LoseReason reason = LoseReason::BagLost);
  // Whether some colour has fewer bags in play than waiting passengers.
  bool PassengersOutnumberBags() const;
  // Whether the free bag `bag` still counts as in play: not dropping through the black floor, and
  // not stranded (strandedLooks).
  static bool StillInPlay(const Element& bag);
  // Whether `bag` now lies at rest out of the carrier's reach.
  bool RestsOutOfReach(const Element& bag) const;

  bool levelEnded_ = false;
  LoseReason loseReason_ = LoseReason::BagLost;
};
