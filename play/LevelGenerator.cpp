/*
 * Makes levels one after another by playing them: for each level it tries shapes in order of
 * preference and, within a shape, bisects the pause between bags, measuring each tuning with a
 * batch of games. Trials run in a scratch copy of the assets, and a level reaches the real folder
 * only once a fitting tuning is found. Each level made feeds the next through its win rate, its
 * pause and the list of tunings not to repeat, so levels are made in rising order. The text of the
 * level file also serves as the key under which measurements are remembered.
 */
#include "play/LevelGenerator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <limits>
#include <map>
#include <optional>
#include <random>

#include "engine/core/Files.h"
#include "game/flow/LevelList.h"
#include "game/hall/Colors.h"
#include "play/HeadlessPlay.h"
#include "play/Workers.h"

namespace beltway {

namespace {

using engine::Json;

// Where the sections stand: at the hand-written levels' x, centred on this z.
constexpr double kSectionX = -4.1;
constexpr double kMiddleZ = 6.0;
// The carrier's speed of every hand-written level.
constexpr double kPlayerSpeed = 0.3;
// The pause between two releases is searched on this grid, in seconds; shorter is harder.
constexpr double kSpawnStep = 0.05;
constexpr double kFewestSpawn = 0.5, kMostSpawn = 2.5;
// The shapes tried, in order of preference: the belt as fast as the last hand-written level's
// first, slower ones when the flawless player cannot keep up; the sections 4 apart, then 4.5.
constexpr double kBeltSpeeds[] = {0.056, 0.052, 0.048};
constexpr double kGaps[] = {4.0, 4.5};
// A fitting tuning this close to the target ends the search (one game in 50).
constexpr double kCloseEnough = 0.02;
// Games of standing still: a few seeds show that the level ends without a player.
constexpr int kStandStillSeeds = 3;

// std::round takes halves away from zero, so Round(-0.75, 0.5) is -1.0.
double Round(double v, double step) {
  return std::round(v / step) * step;
}
// A number as a person writes it: 1.2, not 1.2000000000000002.
double Tidy(double v) {
  // Four significant digits hold every value of the search grids, such as 1.45, 0.056 or 12.5, and
  // drop the error left by the arithmetic.
  char text[32];
  std::snprintf(text, sizeof text, "%.4g", v);
  return std::strtod(text, nullptr);
}

std::string Percent(double share) {
  char text[16];
  std::snprintf(text, sizeof text, "%.0f %%", 100.0 * share);
  return text;
}

bool ReadText(const std::filesystem::path& file, std::string& out) {
  try {
    out = engine::files::ReadAll(file);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// Replaces `file` whole or not at all (engine/core/Files.h).
bool WriteText(const std::filesystem::path& file, const std::string& text, std::string& error) {
  try {
    engine::files::WriteAtomically(file, text);
    return true;
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
}

// The LevelManager's `levels` list in a parsed scene file, or nullptr.
const Json* LevelList(const Json& scene) {
  if (scene.is_object()) {
    if (scene.contains("type") && scene["type"] == "LevelManager" && scene.contains("fields") &&
        scene["fields"].contains("levels") && scene["fields"]["levels"].is_array())
      return &scene["fields"]["levels"];
    for (const auto& item : scene.items())
      if (const Json* found = LevelList(item.value())) return found;
  } else if (scene.is_array()) {
    for (const Json& item : scene)
      if (const Json* found = LevelList(item)) return found;
  }
  return nullptr;
}

// One candidate shape of a level.
struct Shape {
  int colours = 4;
  int passengerCount = 3;
  double beltSpeed = 0.05;
  double gap = 4.0;
};

// Builds the full tuning of one shape and pause. All sections share one passenger count, and their
// z falls from first to last.
LevelTuning TuningOf(const Shape& shape, double spawnTime, int level) {
  LevelTuning t;
  t.spawnTime = Tidy(spawnTime);
  t.beltSpeed = Tidy(shape.beltSpeed);
  t.playerSpeed = kPlayerSpeed;
  // The last section's z, rounded to half units. Four sections 4 apart give 6 - 3 * 4 / 2 = 0, so
  // they stand at 12, 8, 4 and 0. At 4.5 apart, -0.75 becomes -1 and they stand at 12.5, 8, 3.5
  // and -1.
  const double base = Round(kMiddleZ - (shape.colours - 1) * shape.gap / 2.0, 0.5);
  for (int i = 0; i < shape.colours; ++i) {
    // The colours in a different order from level to level, as the hand-written ones are.
    const size_t colour = static_cast<size_t>(level + i) % hall::kColourTags.size();
    t.sections.push_back({std::string(hall::kColourTags[colour]), Tidy(base + (shape.colours - 1 - i) * shape.gap),
                          shape.passengerCount});
  }
  return t;
}

// The order is the preference, because the search stops at the first shape with a fitting tuning.
// The innermost loop varies first: the gap, then the belt, then fewer colours, and a higher
// passenger count only after all of these.
std::vector<Shape> ShapesOf(const CurveLevel& c) {
  std::vector<Shape> shapes;
  for (int p = c.passengersMin; p <= c.passengersMax; ++p)
    for (int colours = c.coloursMax; colours >= c.coloursMin; --colours)
      for (double belt : kBeltSpeeds)
        for (double gap : kGaps) shapes.push_back({colours, p, belt, gap});
  return shapes;
}

// The gap isn't stored in a tuning, so it is worked out from the outer sections: z from 12 to 0
// over four sections is 12 / 3 = 4. A single section shows 0.
std::string Describe(const LevelTuning& t) {
  const size_t n = t.sections.size();
  char text[160];
  std::snprintf(text, sizeof text, "spawnTime %g, beltSpeed %g, %zu sections of passengerCount %d %g apart", t.spawnTime,
                t.beltSpeed, n, n ? t.sections.front().passengerCount : 0,
                n > 1 ? (t.sections.front().z - t.sections.back().z) / static_cast<double>(n - 1) : 0.0);
  return text;
}

// A scratch copy of the assets folder, removed with the object.
class ScratchAssets {
 public:
  // `path_` is set before the copy starts, so the destructor also removes what a failed copy left
  // behind.
  bool Make(const std::filesystem::path& from, std::string& error) {
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() / ("beltway-generate-" + std::to_string(rd()) + std::to_string(rd()));
    std::error_code ec;
    std::filesystem::copy(from, path_, std::filesystem::copy_options::recursive, ec);
    if (ec) error = "cannot copy the assets folder " + from.string() + " to " + path_.string() + ": " + ec.message();
    return !ec;
  }
  ~ScratchAssets() {
    // The error code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace

// Reads back what LevelTemplateJson writes, as far as SameDemands needs it; colours are left out.
// The values set first stand in for fields the file doesn't give.
LevelTuning TuningOfFile(const Json& file) {
  LevelTuning t;
  t.spawnTime = 2.0;
  t.beltSpeed = 0.05;
  t.playerSpeed = 0.45;
  const Json root = file.value("root", Json::object());
  for (const Json& c : root.value("components", Json::array()))
    if (c.value("type", "") == "LevelObject") {
      const Json f = c.value("fields", Json::object());
      t.spawnTime = f.value("spawnTime", t.spawnTime);
      t.beltSpeed = f.value("beltSpeed", t.beltSpeed);
      t.playerSpeed = f.value("playerSpeed", t.playerSpeed);
    }
  for (const Json& child : root.value("children", Json::array())) {
    SectionPlace place;
    // An absent or odd position leaves the section's default z, since the size is checked before
    // the third number is read.
    const Json at = child.value("transform", Json::object()).value("localPosition", Json::array());
    if (at.size() == 3 && at[2].is_number()) place.z = at[2].get<double>();
    for (const Json& o : child.value("overrides", Json::array()))
      for (const Json& c : o.value("components", Json::array()))
        if (c.value("type", "") == "Section")
          place.passengerCount = c.value("fields", Json::object()).value("passengerCount", place.passengerCount);
    t.sections.push_back(place);
  }
  return t;
}

// Compares doubles exactly, which works because generated values have gone through Tidy: an
// untidied 1.2000000000000002 would not match a 1.2 read from a file. Sections are compared in
// order, so the same places listed in another order count as different.
bool SameDemands(const LevelTuning& a, const LevelTuning& b) {
  if (a.spawnTime != b.spawnTime || a.beltSpeed != b.beltSpeed || a.playerSpeed != b.playerSpeed ||
      a.sections.size() != b.sections.size())
    return false;
  for (size_t i = 0; i < a.sections.size(); ++i)
    if (a.sections[i].z != b.sections[i].z || a.sections[i].passengerCount != b.sections[i].passengerCount) return false;
  return true;
}

std::string FormatLevelFile(const Json& file) { return engine::FormatJson(file, engine::kHandLayout); }

// Pads to two digits: 7 gives levels/Level07 and 100 gives levels/Level100.
std::string LevelAssetName(int level) {
  char text[32];
  std::snprintf(text, sizeof text, "levels/Level%02d", level);
  return text;
}

// Each section becomes a child that uses its colour's template and overrides only the passenger
// count. The text made from this is also a cache key, so the same name and tuning must give the
// same JSON.
Json LevelTemplateJson(const std::string& name, const LevelTuning& t) {
  Json children = Json::array();
  for (const SectionPlace& s : t.sections) {
    Json fields = {{"passengerCount", s.passengerCount}};
    Json component = {{"type", "Section"}, {"fields", fields}};
    Json override_ = {{"path", ""}, {"components", Json::array({component})}};
    Json child;
    child["template"] = "templates/Section" + s.colour;
    child["name"] = s.colour + "Section";
    child["transform"] = {{"localPosition", Json::array({kSectionX, 0.0, s.z})}};
    child["overrides"] = Json::array({override_});
    children.push_back(child);
  }
  Json fields;
  fields["spawnTime"] = t.spawnTime;
  fields["beltSpeed"] = t.beltSpeed;
  fields["playerSpeed"] = t.playerSpeed;
  Json root;
  root["name"] = name;
  root["components"] = Json::array({Json{{"type", "LevelObject"}, {"fields", fields}}});
  root["children"] = children;
  Json file;
  file["format"] = "template";
  file["version"] = 1;
  file["root"] = root;
  return file;
}

bool AppendLevelToScene(const std::filesystem::path& sceneFile, const std::string& asset, std::string& error) {
  return ListLevel(sceneFile, asset, std::numeric_limits<size_t>::max(), error);
}

// Plays one level once per seed, 1 to `seeds`, and sums the results in `out`. A null `skill` means
// games of standing still. False means the games could not be run or read, not that they were
// lost.
bool PlayLevelGames(const std::filesystem::path& assets, int level, const SkillPreset* skill, int seeds, int jobs,
                    float frameTime, WinRate& out, std::string& error, std::vector<LevelResult>* games) {
  out = WinRate{};
  auto play = [&](int i) {
    PlayOptions p;
    p.assetsFolder = assets;
    p.seed = static_cast<uint32_t>(1 + i);
    p.firstLevel = level;
    p.levelCount = 1;
    p.frameTime = frameTime;
    if (skill)
      p.skill = *skill;
    else
      p.standStill = true;
    return PlayQuietly(p);
  };
  // Each answer goes to the slot of its own task, so results stay in seed order whatever order the
  // games finish in.
  std::vector<LevelResult> results(static_cast<size_t>(seeds));
  std::string failure;
  auto done = [&](int i, const std::string& answer) {
    if (i < 0 || i >= seeds) return;
    std::string why;
    // Only the first unreadable answer is kept as the failure; one is enough to discard the whole
    // batch.
    if (!DecodeResult(answer, results[static_cast<size_t>(i)], why) && failure.empty())
      failure = "level " + std::to_string(level) + ", seed " + std::to_string(1 + i) + ": " + why;
  };
  if (!RunTasks(seeds, jobs, play, done, error)) return false;
  if (!failure.empty()) {
    error = failure;
    return false;
  }
  for (const LevelResult& r : results) out.Add(r);
  if (games) *games = std::move(results);
  return true;
}

// Fills `out` with the levels made from s.first to s.last. When a later level fails, those before
// it stay in `out` and in the real assets, because each is written as soon as it is found.
bool GenerateLevels(const GeneratorSettings& s, std::vector<GeneratedLevel>& out, std::string& error) {
  out.clear();
  auto say = [&](const std::string& line) {
    if (s.progress) s.progress(line);
  };
  ScratchAssets scratch;
  if (!scratch.Make(s.assetsFolder, error)) return false;
  const int seeds = s.curve.seeds;

  // The level before the first: the rise is measured from it, and the first made asks more.
  double before = 1.0;
  std::optional<LevelTuning> last;
  // Every level before the one being made, by number: a new level never asks exactly what one of
  // them asks (the same pause, belt, sections' places and counts, whatever their colours).
  std::vector<std::pair<int, LevelTuning>> earlier;
  if (s.first > 1) {
    const std::vector<std::string> listed = AuthoredLevels(scratch.path(), error);
    if (listed.size() < static_cast<size_t>(s.first - 1)) {
      // AuthoredLevels answers an empty list with its own error when the scene can't be read, and
      // that message is kept.
      if (error.empty()) error = "the scene lists fewer than " + std::to_string(s.first - 1) + " levels";
      return false;
    }
    std::string text, why;
    Json file;
    // Index i holds level i + 1, so the loop covers levels 1 to s.first - 1. With s.first = 4 it
    // reads indexes 0 to 2, and i = 2 sets `last` to level 3.
    for (size_t i = 0; i + 1 < static_cast<size_t>(s.first); ++i)
      if (ReadText(scratch.path() / (listed[i] + ".json"), text) && engine::ParseJson(text, file, why)) {
        earlier.push_back({static_cast<int>(i) + 1, TuningOfFile(file)});
        if (i + 2 == static_cast<size_t>(s.first)) last = earlier.back().second;
      }
    WinRate r;
    // The level before is measured afresh with the same preset and number of seeds, so that its
    // rate compares with those of the levels to be made.
    if (!PlayLevelGames(scratch.path(), s.first - 1, &s.preset, seeds, s.jobs, s.frameTime, r, error)) return false;
    before = r.rate();
    say("level " + std::to_string(s.first - 1) + ": " + s.preset.name + " " + std::to_string(r.wins) + "/" +
        std::to_string(seeds));
  }

  for (int level = s.first; level <= s.last; ++level) {
    const CurveLevel* c = s.curve.Find(level);
    if (!c) {
      error = "the curve has no level " + std::to_string(level);
      return false;
    }
    const std::string asset = LevelAssetName(level);
    const std::string name = asset.substr(asset.rfind('/') + 1);
    const std::filesystem::path file = "levels/" + name + ".json";
    // The games run the scene, so the scratch scene has to list the level before any are played.
    // Its file follows with the first `write`.
    if (!AppendLevelToScene(scratch.path() / "scenes/Game.json", asset, error)) return false;
    // The upper limit is the tighter of the target's band and the allowed rise. With target 0.60,
    // band 0.05, maxRise 0.05 and 0.52 before, it is min(0.65, 0.57) = 0.57, and the window is
    // 0.55 to 0.57.
    const double highest = std::min(c->winRate + s.curve.band, before + s.curve.maxRise);
    const double lowest = c->winRate - s.curve.band;
    // An empty window is refused before any game is played: with 0.48 before, the limit would be
    // 0.53, under the lowest 0.55. The small margin keeps rounding error from refusing a window of
    // a single point.
    if (highest < lowest - 1e-9) {
      error = "level " + std::to_string(level) + ": its target " + Percent(c->winRate) + " lies more than the band and " +
              "maxRise above level " + std::to_string(level - 1) + "'s " + Percent(before) + ": no tuning can fit";
      return false;
    }

    GeneratedLevel made;
    made.level = level;
    made.asset = asset;
    bool found = false;
    // Measured tunings, so that no shape plays the same tuning twice.
    std::map<std::string, WinRate> measured;
    std::map<std::string, bool> stillLoses;
    // Each trial overwrites the scratch file, so after the search it may hold a tuning other than
    // the kept one. That is why the kept one is written to the scratch folder again at the end.
    auto write = [&](const LevelTuning& t) {
      return WriteText(scratch.path() / file, FormatLevelFile(LevelTemplateJson(name, t)), error);
    };
    auto measure = [&](const LevelTuning& t, const SkillPreset& who, WinRate& r) {
      // The preset's name is part of the key because two presets play the same tuning. Shapes can
      // share a file text: with one section both gaps put it at z 6, so the second gap costs no
      // games.
      const std::string key = FormatLevelFile(LevelTemplateJson(name, t)) + who.name;
      if (auto it = measured.find(key); it != measured.end()) {
        r = it->second;
        return true;
      }
      if (!write(t) || !PlayLevelGames(scratch.path(), level, &who, seeds, s.jobs, s.frameTime, r, error)) return false;
      measured[key] = r;
      return true;
    };
    // Every game of standing still ends on the lose panel (none runs into the time limit).
    auto standingStillLoses = [&](const LevelTuning& t, bool& loses) {
      // No preset in this key, as nobody steers. The answer comes back in `loses`; a false return
      // means the games could not be run.
      const std::string key = FormatLevelFile(LevelTemplateJson(name, t));
      if (auto it = stillLoses.find(key); it != stillLoses.end()) {
        loses = it->second;
        return true;
      }
      WinRate r;
      std::vector<LevelResult> games;
      if (!write(t) || !PlayLevelGames(scratch.path(), level, nullptr, std::min(seeds, kStandStillSeeds), s.jobs,
                                       s.frameTime, r, error, &games))
        return false;
      // A game that times out counts as lost elsewhere but not here: the level has to end by
      // itself.
      loses = std::all_of(games.begin(), games.end(), [](const LevelResult& g) { return !g.won && !g.timedOut; });
      stillLoses[key] = loses;
      return true;
    };

    // (2.5 - 0.5) / 0.05 = 40 steps, so the indexes run from 0 to 40. lround guards against a
    // quotient just under 40.
    const int steps = static_cast<int>(std::lround((kMostSpawn - kFewestSpawn) / kSpawnStep));
    for (const Shape& shape : ShapesOf(*c)) {
      // Index 0 is the shortest pause (the hardest); the search keeps [low, high] of the indices
      // not yet ruled out, starting from the last level's pause.
      int low = 0, high = steps;
      // Neighbouring levels tend to need similar pauses, so the search starts there: 1.2 s gives
      // (1.2 - 0.5) / 0.05 = index 14. With no level before, it starts in the middle at 1.5 s,
      // index 20.
      const double lastPause = last ? last->spawnTime : (kFewestSpawn + kMostSpawn) / 2;
      int at = std::clamp(static_cast<int>(std::lround((lastPause - kFewestSpawn) / kSpawnStep)), low, high);
      // Bisection, which relies on the win rate rising with the pause. Every pass moves `low` or
      // `high` beyond `at`, so no index is tried twice within a shape and the loop ends.
      while (low <= high) {
        const LevelTuning t = TuningOf(shape, kFewestSpawn + at * kSpawnStep, level);
        WinRate target;
        if (!measure(t, s.preset, target)) return false;
        // Counts remembered tunings too, so this can be higher than the number of batches played.
        ++made.tuningsTried;
        const double rate = target.rate();
        std::string verdict;
        // Checked before the rate, so a tuning inside the window is still passed over when an
        // earlier level already asks the same.
        const auto same = std::find_if(earlier.begin(), earlier.end(),
                                       [&](const auto& e) { return SameDemands(t, e.second); });
        if (same != earlier.end()) {
          high = at - 1;  // each level asks a little more than those before
          verdict = "as level " + std::to_string(same->first);
        } else if (rate > highest + 1e-9) {
          high = at - 1;
          verdict = "too easy";
        } else if (rate < lowest - 1e-9) {
          low = at + 1;
          verdict = "too hard";
        } else {
          WinRate winner;
          bool loses = false;
          if (!measure(t, s.mustWin, winner)) return false;
          // One lost seed is enough to reject the tuning. A longer pause is easier, so the search
          // moves up.
          if (winner.wins < winner.runs) {
            low = at + 1;
            verdict = s.mustWin.name + " won " + std::to_string(winner.wins) + "/" + std::to_string(winner.runs);
          } else if (!standingStillLoses(t, loses)) {
            return false;
          } else if (!loses) {
            verdict = "standing still does not lose";
            high = -1;  // another shape
          } else {
            // It fits; the closest to the target of this shape is kept.
            const double miss = std::abs(rate - c->winRate);
            // The strict comparison keeps the first of two tunings that miss by the same amount.
            if (!found || miss < std::abs(made.target.rate() - c->winRate)) {
              made.tuning = t;
              made.target = target;
              made.winner = winner;
              found = true;
            }
            verdict = "fits (" + s.mustWin.name + " " + std::to_string(winner.wins) + "/" +
                      std::to_string(winner.runs) + ", standing still lost)";
            // A fit further off doesn't end the search; it goes on towards the target. At target
            // 0.60 a rate of 0.64 tries shorter pauses and 0.56 longer ones, while 0.62 ends it.
            if (miss <= kCloseEnough + 1e-9)
              high = -1;
            else if (rate > c->winRate)
              high = at - 1;
            else
              low = at + 1;
          }
        }
        say("level " + std::to_string(level) + ": " + Describe(t) + ": " + s.preset.name + " " +
            std::to_string(target.wins) + "/" + std::to_string(target.runs) + ": " + verdict);
        // After "too easy" at index 14 the range is 0 to 13 and the next index is 6, a pause of
        // 0.8 s. When `high` was set to -1 this value goes unused, because the loop ends.
        at = (low + high) / 2;
      }
      // A later shape is tried only when this one gave no fit, even if it might come closer to the
      // target.
      if (found) break;
    }
    if (!found) {
      error = "level " + std::to_string(level) + ": no tuning of the curve's shapes has " + s.preset.name +
              " win within " + Percent(lowest) + " to " + Percent(highest) + " while " + s.mustWin.name +
              " wins every seed (" + std::to_string(made.tuningsTried) + " tunings tried)";
      return false;
    }
    say("level " + std::to_string(level) + ": kept " + Describe(made.tuning) + ": " + s.preset.name + " " +
        std::to_string(made.target.wins) + "/" + std::to_string(made.target.runs));
    // Into the real assets: the level file first, then the scene's list that points at it.
    if (!WriteText(scratch.path() / file, FormatLevelFile(LevelTemplateJson(name, made.tuning)), error) ||
        !WriteText(s.assetsFolder / file, FormatLevelFile(LevelTemplateJson(name, made.tuning)), error) ||
        !AppendLevelToScene(s.assetsFolder / "scenes/Game.json", asset, error))
      return false;
    // The next level's rise is measured from the rate reached, not from the curve's target: a
    // level aimed at 0.60 that measured 0.58 limits the next to 0.58 plus maxRise.
    before = made.target.rate();
    last = made.tuning;
    earlier.push_back({level, made.tuning});
    out.push_back(made);
  }
  return true;
}

}  // namespace beltway
