#pragma once
// Autopilot: a thumb that plays Beltway. It is an engine subsystem, not a scene component, so it
// outlives every scene reload (NextLevel, ReplayLevel) and leaves no object in the scene: a run
// replayed without it builds exactly the same scene.
//
// What it sees (what the screen shows a player): which panel is up and where its controls are,
// the carrier's position, the bags free in the hall with their colour tags and positions, the
// bags stacked in front of the carrier (the carrier's colour-tagged children), and every section's
// collector pad with the size of its queue. What it does: pointer events only, pushed through the
// engine's input (engine/input/Input.h) for the next frame, exactly as a finger on the screen:
//   tap-to-play shown, nothing covering it  -> down and up on it (the scene's binding runs StartGame)
//   joystick shown                          -> one finger held on it, moved toward the wanted way
//   win panel                               -> the finger lifted; down and up on the control whose
//                                              click is bound to NextLevel
//   lose panel                              -> the finger lifted; the control bound to ReplayLevel
//                                              when `retryOnLoss`, else nothing
// It never writes a field of the carrier or of any other game object, and draws nothing from the
// game's random generator (the player model below has its own).
//
// Play, decided once per frame after the frame's last update (GuiPass). Each free bag's time left
// is its distance to the belt's end over the speed it was seen moving at (a bag lying still on the
// floor is never lost); the end is the black floor's edge, or the highest point at which a bag was
// seen leaving the hall. Trips are timed with the carrier's speed as seen.
//   1. Carried bags some queue still waits for: go and serve that colour's collector (the one it
//      stands in, else the nearest), standing just inside its edge until the last such bag is
//      handed over -- as long as the most urgent free bag keeps the time for the trip, the throws
//      (one per the carrier's throwTime), the way back and a margin; a stack within kStackRoom of
//      the carrier's limit (elementLimit + 1) goes anyway.
//   2. Else, a free bag within reach: run for the one that will be lost first, aiming where the
//      belt will have taken it by the time the carrier gets there.
//   3. Else wait by the belt, a little below where new bags appear.
// A bag it has chased for kGiveUpSeconds without catching (out of the carrier's reach) is left.
//
// With a skill preset (SetSkill, play/SkillModel.h) it plays as a person of that skill: it sees
// a new bag only after its choice reaction and a change at the pads or in the stack after its simple
// reaction, steers with a noisy, drifting thumb, weighs only the bags within its planning horizon,
// now and then runs for a farther bag or turns to the pads late, and has short lapses in which the
// thumb holds still. Without one (or with `expert`) it is the flawless player above.

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Engine.h"

#include <vector>

#include "engine/scene/Ref.h"
#include "play/SkillModel.h"

namespace engine {
class Button;
class EventTrigger;
class FloatingJoystick;
class RectTransform;
}  // namespace engine
class BlackArea;
class GameManager;
class Human;

// The z where a bag leaves the hall, as the black floor at the belt's end shows it; nothing when
// there is none (the first black floor of the scene when `floor` is null).
std::optional<float> BeltEndZ(const BlackArea* floor = nullptr);

class Autopilot : public engine::Subsystem {
 public:
  bool retryOnLoss = false;  ///< press the control bound to ReplayLevel on the lose panel
  // A player who taps to play and then leaves the joystick alone: a level must be lost by it.
  bool standStill = false;
  // More than 0: the levels to win; on the last one's win panel nothing is pressed and finished()
  // turns true (the window then closes). 0: on and on.
  int levelsToWin = 0;
  bool finished() const { return finished_; }

  // How long, in game seconds, a panel is looked at before its control is pressed.
  static constexpr double kReadSeconds = 0.3;
  static constexpr double kGiveUpSeconds = 4.0;
  // Until the frames show them: the carrier's speed and the belt's, in world units per second.
  static constexpr double kFirstCarrierSpeed = 8.0;
  static constexpr double kFirstBeltSpeed = 3.0;

  // Plays as `preset` from now on, drawing from a generator seeded with `seed`.
  void SetSkill(const SkillPreset& preset, uint64_t seed) { model_.emplace(preset, seed); }
  const SkillModel* skill() const { return model_ ? &*model_ : nullptr; }

  void GuiPass() override;
  void SceneLoaded(engine::Scene& scene) override;

 private:
  enum class Finger : uint8_t { Up, OnJoystick };

  void Play();
  void Tap(engine::Vector2 screenPoint);
  void Lift();
  void Steer(std::optional<engine::Vector2> way);
  bool PressBoundControl(std::string_view operation);

  // The scene's fixed pieces, looked up once per scene (inactive ones too: panels start hidden).
  struct Screen {
    bool looked = false;
    engine::Ref<GameManager> hub;
    engine::Ref<Human> carrier;
    engine::Ref<engine::FloatingJoystick> stick;
    engine::Ref<BlackArea> blackFloor;
    std::vector<engine::Ref<engine::Button>> next, retry;
    std::vector<engine::Ref<engine::EventTrigger>> starts;
  };
  void Look();

  Screen screen_;
  Finger finger_ = Finger::Up;
  int won_ = 0;  ///< win panels seen, one per level won
  bool finished_ = false;
  engine::Vector2 pressPoint_;
  float stickRadius_ = 100.f;
  double panelSince_ = -1.0;  ///< game time the current end panel was first seen, -1: none
  bool pressed_ = false;      ///< the end panel's control has been pressed in this scene
  int chasedBag_ = 0;         ///< instance id of the bag being run for, 0: none
  double chaseSince_ = 0.0;
  std::map<int, bool> unreachable_;  ///< bags given up on, by instance id (this scene only)
  // What the last frames showed: bag positions by instance id, the carrier, the speeds seen.
  std::map<int, engine::Vector2> lastBag_;
  engine::Vector2 lastMe_;
  double lastSeenAt_ = 0.0;
  double beltSpeed_ = kFirstBeltSpeed;        ///< world units per second toward the belt's end
  double carrierSpeed_ = kFirstCarrierSpeed;  ///< world units per second while steered
  bool steering_ = false;      ///< the knob was pushed last frame
  std::optional<engine::Vector2> beltHead_;  ///< where new bags were first seen, world x, z
  std::optional<float> lostAt_;  ///< the highest z at which a bag was seen leaving the hall
  // The player model, when one is set, and its choices in this scene.
  std::optional<SkillModel> model_;
  int lastUrgent_ = 0;        ///< the bag that was most urgent last frame, by instance id
  int wrongPick_ = 0;         ///< a farther bag run for instead, 0: none
  bool stackCalled_ = false;  ///< last frame the stack called for the pads
  double lateUntil_ = -1.0;   ///< a late turn to the pads holds until then
};
