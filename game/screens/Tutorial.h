#pragma once
// Tutorial: the hand that teaches the first level. It shows the panel of type Tutorial itself (no
// other operation does), over the play, and draws a thumb dragging the way the player should steer:
// toward the belt until the first pickup, then toward the pad of a carried colour until the first
// hand-over. After that it hides the panel and stores PrefsTutorialKey, so it never comes back
// with the same data folder (it is stored as 0 at the load that first teaches, so the hand-over
// only changes a value). Only on the first level (stored level number 0).
//
// Steps:
//   | step    | entered when                                   | the drag shown points at            |
//   |---------|------------------------------------------------|-------------------------------------|
//   | Waiting | load, on the first level, key not stored       | (panel hidden)                      |
//   | Belt    | the Input panel is shown (play has started)    | the free bag nearest the carrier,   |
//   |         |                                                | else the belt beside the carrier    |
//   | Pad     | the first pickup                               | the collector of the first carried  |
//   |         |                                                | bag whose colour someone waits for  |
//   | Done    | the first hand-over (stored), or at load when  | (panel hidden)                      |
//   |         | not the first level or already stored          |                                     |
// A level that ends (won or lost) hides the panel with every other one; the step stays, so a
// Retry teaches again from the start until a hand-over has been made.
//
// One drag shown, `cycleTime` seconds (1.8 by default), then again:
//   | share of the cycle | hand                                                                |
//   |--------------------|---------------------------------------------------------------------|
//   | 0    .. 0.15       | fades in at the start point (`dragStart`, shares of the canvas)      |
//   | 0.15 .. 0.65       | slides `dragLength` canvas units toward the target (in-out sine)     |
//   | 0.65 .. 0.83       | rests at the end of the drag                                        |
//   | 0.83 .. 1          | fades out                                                           |
// The direction is the one from the carrier to the target as the camera shows them, read every
// frame. The panel catches no pointer and draws only: the autopilot and the player steer through
// it, and nothing of play (bodies, the shared random generator) is touched.

#include <string_view>
#include <vector>

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace engine {
class Image;
class RectTransform;
class TypeRegistry;
}  // namespace engine
class Element;
class Passenger;

class Tutorial : public engine::Component {
 public:
  enum class Step { Waiting, Belt, Pad, Done };

  static constexpr std::string_view PrefsTutorialKey = "TutorialDone";  ///< integer 1 once done

  engine::Ref<engine::RectTransform> hand;  ///< the hand inside the Tutorial panel; pivot at the fingertip
  engine::Vector2 dragStart{0.5f, 0.22f};   ///< where the drag starts, as shares of the canvas
  float dragLength = 300.f;                 ///< canvas units the drag covers
  float cycleTime = 1.8f;                   ///< seconds of one drag shown

  // Reads the step from the stored settings and listens to the carrier's pickups and hand-overs.
  void Awake() override;
  void LateUpdate() override;

  Step step() const { return step_; }
  // The hall point the drag shown points at in the current step; false when there is none (no
  // carrier, or nobody waits for a carried colour).
  bool Target(engine::Vector3& target) const;

  // Fields hand, dragStart, dragLength, cycleTime.
  static void Register(engine::TypeRegistry& types);

 private:
  void OnPickup(Element& bag);
  void OnHandOver(Element& bag, Passenger& passenger);
  // Places and fades the hand at `phase` seconds into the cycle.
  void DrawHand(float phase);
  void SetHandAlpha(float alpha);

  Step step_ = Step::Waiting;
  float stepStart_ = 0.f;  ///< game time at which the current step began
  std::vector<engine::Ref<engine::Image>> handImages_;
  std::vector<float> handAlphas_;  ///< each image's authored alpha
};
