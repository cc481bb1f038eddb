#pragma once
// The autopilot's player model: how a person of some skill falls short of the flawless autopilot.
//
// A preset is one entry of the data file assets/skills.json (README: "Player model"); every field
// is required, in the units its name says:
//   reactionSeconds    simple reaction: a change to something already in view (a pad's queue or the
//                      stack changing) is acted on this long after it is first seen
//   choiceSeconds      choice reaction: a bag that appears is seen this long after it appears
//   aimNoiseDegrees    steering noise: the knob's direction wanders with this standard deviation ...
//   aimNoiseSeconds    ... and this correlation time (a jittery thumb: a fraction of a second)
//   aimDriftDegrees    drifting aim: a slow bias of the same kind ...
//   aimDriftSeconds    ... over this correlation time (seconds)
//   planSeconds        planning horizon: a bag with more belt left than this is not weighed against a
//                      trip to the pads, and a moving bag is led by at most this much of its way
//   wrongChoiceChance  chance, at each new choice of a bag, of running for a farther one instead
//   lateTurnChance     chance, each time the stack calls for the pads, of turning to them late ...
//   lateTurnSeconds    ... by this long
//   lapsesPerMinute    attention lapses: on average this many a minute of play ...
//   lapseSeconds       ... each this long; the thumb holds still and nothing new is seen meanwhile
// Zero reactions, noise, chances and lapses with the longest horizon are the flawless autopilot
// (the preset `expert`): the model then changes nothing the autopilot does.
//
// The model draws from its own generator (seeded from the run's seed), never the game's, so a run
// with it is the same for the same seed and preset, and its recording replays it exactly.

#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/data/Json.h"

struct SkillPreset {
  std::string name;
  double reactionSeconds = 0.0;
  double choiceSeconds = 0.0;
  double aimNoiseDegrees = 0.0;
  double aimNoiseSeconds = 0.15;
  double aimDriftDegrees = 0.0;
  double aimDriftSeconds = 2.0;
  double planSeconds = 1000.0;
  double wrongChoiceChance = 0.0;
  double lateTurnChance = 0.0;
  double lateTurnSeconds = 0.0;
  double lapsesPerMinute = 0.0;
  double lapseSeconds = 0.0;
};

// The file the presets come from, inside the assets folder.
inline constexpr const char* kSkillFile = "skills.json";

// Reads one preset from its JSON object; on a missing, unknown, mistyped or out-of-range field
// answers false with `error` naming the field and what it must be.
bool ReadSkillPreset(const engine::Json& object, SkillPreset& out, std::string& error);
engine::Json SkillPresetJson(const SkillPreset& preset);

// Reads the presets of `file` (assets/skills.json), in the file's order. On a missing or broken file
// answers false with `error` as one line naming the file, the preset and the field.
bool ReadSkillPresets(const std::filesystem::path& file, std::vector<SkillPreset>& out, std::string& error);

// The preset called `name`, or nothing.
const SkillPreset* FindSkillPreset(const std::vector<SkillPreset>& presets, std::string_view name);

// The model's state during a run: its generator, the aim's wandering, lapses, what it has noticed.
// The autopilot asks it once per decision (once a frame); times are game seconds.
class SkillModel {
 public:
  SkillModel(const SkillPreset& preset, uint64_t seed);
  const SkillPreset& preset() const { return preset_; }

  // Advances the aim's wandering and the lapses to `now`. Answers true while attention lapses.
  bool Advance(double now);
  // The knob's direction error now, in degrees (counter-clockwise on the screen).
  double AimErrorDegrees() const { return noise_ + drift_; }

  // A bag in view now: noticed once the choice reaction has passed since it was first seen (in one
  // unbroken stretch in view); `Now` in the frame that happens.
  enum class Sight { Not, Now, Before };
  Sight Notice(int bagId, double now);
  // Forgets the bags no longer in view (ids not in `present`).
  void KeepOnly(const std::vector<int>& present);

  // The state of the pads and the stack as taken in: `seen` is what the screen shows now; the answer
  // is what the model acts on, the state shown the simple reaction time ago.
  const std::vector<int>& Believe(const std::vector<int>& seen, double now);

  // One draw against `chance` in [0, 1].
  bool Chance(double chance);
  // A new scene: nothing in it noticed yet.
  void Reset();

 private:
  double Uniform();  // [0, 1)
  double Normal();

  SkillPreset preset_;
  uint64_t state_;
  double lastAdvance_ = -1.0;
  double noise_ = 0.0, drift_ = 0.0;
  double lapseUntil_ = -1.0;
  struct Seen {
    double at;
    bool noticed;
  };
  std::map<int, Seen> firstSeen_;
  std::deque<std::pair<double, std::vector<int>>> shown_;  ///< changes not yet all taken in, by time
};
