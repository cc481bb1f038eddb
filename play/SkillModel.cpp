/*
 * Reads autopilot presets from JSON under strict checks, and runs the random model that plays as
 * one of them. Reading, range checking, the search for unknown fields and writing all walk one
 * table of fields, so a preset's numbers take part only through their rows there. At run time the
 * draws all advance one 64-bit state, so a seed repeats a run only if the same calls come in the
 * same order with the same times. Advance moves the aim and the lapses, while Notice and Believe
 * delay what is seen and draw nothing.
 */
#include "play/SkillModel.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <numbers>
#include <set>

using engine::Json;

namespace {

constexpr const char* kFormat = "beltway-skills";
constexpr int kVersion = 1;

// The fields of a preset: name, member, the values allowed ([low, high], or (low, high] when
// `lowOpen`) and what the number counts.
struct Field {
  const char* name;
  double SkillPreset::*member;
  double low, high;
  bool lowOpen;
  const char* unit;
};
// A number added to SkillPreset needs a row here to be required, checked and written. The two aim
// correlation times exclude 0 because Wander divides by them.
constexpr Field kFields[] = {
    {"reactionSeconds", &SkillPreset::reactionSeconds, 0.0, 5.0, false, "seconds"},
    {"choiceSeconds", &SkillPreset::choiceSeconds, 0.0, 5.0, false, "seconds"},
    {"aimNoiseDegrees", &SkillPreset::aimNoiseDegrees, 0.0, 90.0, false, "degrees"},
    {"aimNoiseSeconds", &SkillPreset::aimNoiseSeconds, 0.0, 60.0, true, "seconds"},
    {"aimDriftDegrees", &SkillPreset::aimDriftDegrees, 0.0, 90.0, false, "degrees"},
    {"aimDriftSeconds", &SkillPreset::aimDriftSeconds, 0.0, 600.0, true, "seconds"},
    {"planSeconds", &SkillPreset::planSeconds, 0.0, 1000.0, true, "seconds"},
    {"wrongChoiceChance", &SkillPreset::wrongChoiceChance, 0.0, 1.0, false, "a chance"},
    {"lateTurnChance", &SkillPreset::lateTurnChance, 0.0, 1.0, false, "a chance"},
    {"lateTurnSeconds", &SkillPreset::lateTurnSeconds, 0.0, 60.0, false, "seconds"},
    {"lapsesPerMinute", &SkillPreset::lapsesPerMinute, 0.0, 60.0, false, "lapses a minute"},
    {"lapseSeconds", &SkillPreset::lapseSeconds, 0.0, 60.0, false, "seconds"},
};

std::string Number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

// For planSeconds this gives "(0, 1000]": the round bracket says that 0 itself is refused.
std::string RangeText(const Field& f) {
  return (f.lowOpen ? "(" : "[") + Number(f.low) + ", " + Number(f.high) + "]";
}

bool IsPresetName(const std::string& name) {
  return !name.empty() && name.size() <= 32 && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
  });
}

// splitmix64: a small, well-mixed generator whose sequence is the same on every platform.
uint64_t Next(uint64_t& state) {
  // Unsigned arithmetic wraps, which the generator relies on. The state itself only moves by a
  // fixed step and the mixing is done on a copy, so a state of 0 works like any other.
  uint64_t z = (state += 0x9e3779b97f4a7c15ull);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}

// One step of a mean-reverting wander (Ornstein-Uhlenbeck) of standard deviation `sd` and
// correlation time `tau` over `dt`: the same spread whatever the frame rate.
double Wander(double x, double sd, double tau, double dt, double normal) {
  // Drops the old offset too, so a preset without noise steers with an error of exactly 0.
  if (sd <= 0.0) return 0.0;
  // The two shares keep the variance at sd squared. With dt equal to tau, keep is 0.368 and the
  // fresh share 0.930, and 0.368² + 0.930² is 1.
  const double keep = std::exp(-dt / tau);
  return x * keep + sd * std::sqrt(std::max(0.0, 1.0 - keep * keep)) * normal;
}

}  // namespace

bool ReadSkillPreset(const Json& object, SkillPreset& out, std::string& error) {
  // Starts from the defaults, but a refusal further down leaves the fields read so far in `out`,
  // so its contents count only when the answer is true.
  out = SkillPreset{};
  if (!object.is_object()) {
    error = "a preset is " + engine::DescribeJson(object) + ", not an object";
    return false;
  }
  if (!object.contains("name") || !object["name"].is_string() ||
      !IsPresetName(object["name"].get<std::string>())) {
    error = "\"name\" is " +
            (object.contains("name") ? engine::DescribeJson(object["name"]) : std::string("missing")) +
            ", not a name of lower-case letters, digits, '-' and '_'";
    return false;
  }
  out.name = object["name"].get<std::string>();
  const std::string who = "preset \"" + out.name + "\": ";
  for (const Field& f : kFields) {
    if (!object.contains(f.name)) {
      error = who + "\"" + f.name + "\" is missing (" + f.unit + ", in " + RangeText(f) + ")";
      return false;
    }
    const Json& value = object[f.name];
    const double v = value.is_number() ? value.get<double>() : std::nan("");
    // The bounds are tested as negated comparisons so that a NaN, for which every comparison is
    // false, is refused. A value of 0 passes for reactionSeconds (0 >= 0) but not for
    // aimNoiseSeconds (0 > 0).
    if (!value.is_number() || !(f.lowOpen ? v > f.low : v >= f.low) || !(v <= f.high)) {
      error = who + "\"" + f.name + "\" is " + engine::DescribeJson(value) + ", not " + f.unit + " in " +
              RangeText(f);
      return false;
    }
    out.*f.member = v;
  }
  // A second pass from the object's side catches misspelt fields. "about" is allowed but not
  // stored, so SkillPresetJson does not write it back.
  for (const auto& item : object.items()) {
    const std::string& key = item.key();
    const bool known =
        key == "name" || key == "about" ||
        std::any_of(std::begin(kFields), std::end(kFields), [&key](const Field& f) { return key == f.name; });
    if (!known) {
      error = who + "unknown field \"" + key + "\"";
      return false;
    }
  }
  return true;
}

Json SkillPresetJson(const SkillPreset& preset) {
  Json j = {{"name", preset.name}};
  for (const Field& f : kFields) j[f.name] = preset.*f.member;
  return j;
}

bool ReadSkillPresets(const std::filesystem::path& file, std::vector<SkillPreset>& out, std::string& error) {
  out.clear();
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "cannot read the skill presets " + file.string();
    return false;
  }
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Json j;
  std::string why;
  // Empties the list as well, so a bad entry late in the file leaves none of the earlier presets
  // behind. It returns false so that callers can return it directly.
  auto refuse = [&](const std::string& what) {
    error = file.string() + ": " + what;
    out.clear();
    return false;
  };
  if (!engine::ParseJson(text, j, why)) return refuse(why);
  if (!j.is_object() || !j.contains("format") || j["format"] != kFormat)
    return refuse("not a skill preset file (no \"format\": \"" + std::string(kFormat) + "\")");
  if (!j.contains("version") || j["version"] != kVersion)
    return refuse("\"version\" is " +
                  (j.contains("version") ? engine::DescribeJson(j["version"]) : "missing") + ", not " +
                  std::to_string(kVersion));
  if (!j.contains("presets") || !j["presets"].is_array() || j["presets"].empty())
    return refuse("\"presets\" is not a list of at least one preset");
  std::set<std::string> names;
  for (size_t i = 0; i < j["presets"].size(); ++i) {
    SkillPreset preset;
    if (!ReadSkillPreset(j["presets"][i], preset, why))
      return refuse("presets[" + std::to_string(i) + "] " + why);
    // Names must be unique because FindSkillPreset stops at the first match and would never reach
    // a second one.
    if (!names.insert(preset.name).second)
      return refuse("presets[" + std::to_string(i) + "] preset \"" + preset.name +
                    "\": \"name\" is taken already");
    out.push_back(preset);
  }
  return true;
}

// The pointer leads into `presets` itself, so it holds only while that vector lives and is not
// changed.
const SkillPreset* FindSkillPreset(const std::vector<SkillPreset>& presets, std::string_view name) {
  for (const SkillPreset& p : presets)
    if (p.name == name) return &p;
  return nullptr;
}

SkillModel::SkillModel(const SkillPreset& preset, uint64_t seed) : preset_(preset), state_(seed) {
  // Mixed once, so that neighbouring seeds start far apart.
  state_ = Next(state_) ^ 0x736b696c6c6d6f64ull;
}

double SkillModel::Uniform() {
  // Keeps the top 53 bits, as many as a double holds exactly, so the largest result is 1 - 2^-53
  // and 1 is never reached.
  return static_cast<double>(Next(state_) >> 11) * 0x1.0p-53;
}

// Takes exactly two draws, u before v. The second normal value the pair could give is not kept, so
// nothing but state_ carries over between calls.
double SkillModel::Normal() {
  // Box-Muller; 1 - u keeps the logarithm away from 0.
  const double u = 1.0 - Uniform(), v = Uniform();
  return std::sqrt(-2.0 * std::log(u)) * std::cos(2.0 * std::numbers::pi * v);
}

bool SkillModel::Chance(double chance) {
  // A chance of 0 takes no draw, so switching a feature off also shifts the draws that follow. A
  // chance of 1 always hits, since Uniform stays below 1.
  return chance > 0.0 && Uniform() < chance;
}

// The generator and the aim's offsets carry on into the new scene. Clearing lastAdvance_ makes the
// next Advance a step of zero length, so a clock that jumped between scenes does not count as time
// played.
void SkillModel::Reset() {
  firstSeen_.clear();
  shown_.clear();
  lapseUntil_ = -1.0;
  lastAdvance_ = -1.0;
}

bool SkillModel::Advance(double now) {
  const double dt = lastAdvance_ < 0.0 ? 0.0 : std::max(0.0, now - lastAdvance_);
  lastAdvance_ = now;
  // Both normals are drawn even when a deviation is 0, so the number of draws here does not depend
  // on the preset. This comes before the lapse test, so the aim wanders on during a lapse.
  if (dt > 0.0) {
    noise_ = Wander(noise_, preset_.aimNoiseDegrees, preset_.aimNoiseSeconds, dt, Normal());
    drift_ = Wander(drift_, preset_.aimDriftDegrees, preset_.aimDriftSeconds, dt, Normal());
  }
  // No new lapse can begin inside a running one, so lapses never overlap or lengthen each other.
  if (now < lapseUntil_) return true;
  // Lapses come as a Poisson process: the chance of one beginning within dt.
  const double rate = preset_.lapsesPerMinute / 60.0;
  // With 6 lapses a minute the rate is 0.1 a second, and a frame of 1/60 s has a chance of about
  // 0.00167.
  if (rate > 0.0 && preset_.lapseSeconds > 0.0 && dt > 0.0 && Chance(1.0 - std::exp(-rate * dt))) {
    lapseUntil_ = now + preset_.lapseSeconds;
    return true;
  }
  return false;
}

SkillModel::Sight SkillModel::Notice(int bagId, double now) {
  // emplace leaves an existing entry alone, so `at` stays the time of the first sighting. With
  // choiceSeconds 0.5 and a bag first seen at 10.0, the answer is Not until 10.5, then Now once,
  // then Before.
  Seen& seen = firstSeen_.emplace(bagId, Seen{now, false}).first->second;
  if (seen.noticed) return Sight::Before;
  if (now - seen.at < preset_.choiceSeconds) return Sight::Not;
  seen.noticed = true;
  return Sight::Now;
}

// A bag dropped here and seen again later gets a new entry in Notice, and its reaction time starts
// over.
void SkillModel::KeepOnly(const std::vector<int>& present) {
  for (auto it = firstSeen_.begin(); it != firstSeen_.end();)
    it = std::find(present.begin(), present.end(), it->first) == present.end() ? firstSeen_.erase(it)
                                                                               : std::next(it);
}

// With reactionSeconds 0.25, state A shown from 0 and B from 1.0, the answer at 1.1 is still A; at
// 1.25 the entry for A is popped and B is the answer. The last entry is never popped, so the front
// always exists. The reference points into shown_ and must not be kept past the next Believe or
// Reset.
const std::vector<int>& SkillModel::Believe(const std::vector<int>& seen, double now) {
  // Every change is taken in the simple reaction time after it showed: the answer is the state the
  // screen showed that long ago (what it showed as play began, before then).
  if (shown_.empty() || shown_.back().second != seen) shown_.emplace_back(now, seen);
  while (shown_.size() > 1 && shown_[1].first <= now - preset_.reactionSeconds) shown_.pop_front();
  return shown_.front().second;
}
