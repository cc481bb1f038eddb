/*
 * Reads a target curve from JSON and refuses the file whole at its first fault. ReadLevelCurve
 * checks format and version, then gives the top object and each entry of `levels` to a
 * FieldReader, which checks type and range before it stores a value. All these readers write to
 * one shared error string, so reading has to stop at the first false. Find then looks entries up
 * by level number, not by position.
 */
#include "play/LevelCurve.h"

#include <cmath>
#include <fstream>
#include <iterator>

#include "engine/data/Json.h"

using engine::Json;

namespace {

constexpr const char* kFormat = "beltway-curve";
constexpr int kVersion = 1;
constexpr int kMostSeeds = 100000;
constexpr int kMostColours = 4;  // the hall's colours
constexpr int kFewestPassengerCount = 3;  // a queue of one passenger at least
constexpr int kMostPassengerCount = 100;

// %g drops trailing zeros, so a range in a message reads "[0, 1]" where std::to_string would give
// "[0.000000, 1.000000]".
std::string Number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

// Reads the fields of one object; the first fault found is kept in `error` as "<field>: <reason>".
class FieldReader {
 public:
  // Keeps references to `object` and `error`, so both must outlive the reader. The prefix goes
  // before each field name: "levels[2]." with "winRate" names levels[2].winRate.
  FieldReader(const Json& object, std::string prefix, std::string& error)
      : object_(object), prefix_(std::move(prefix)), error_(error) {}

  bool Text(const char* name, std::string& out, bool required) {
    // An absent optional field leaves `out` at its default and answers true. For an absent
    // required one Has has just recorded the fault, so the same line answers false. This holds
    // only while `error_` is empty on entry.
    if (!Has(name, required)) return error_.empty();
    if (!object_[name].is_string() || object_[name].get<std::string>().empty())
      return Fail(name, engine::DescribeJson(object_[name]) + " is not a preset name");
    out = object_[name].get<std::string>();
    return true;
  }
  bool Whole(const char* name, int& out, int low, int high, bool required) {
    if (!Has(name, required)) return error_.empty();
    const Json& v = object_[name];
    // The range is checked as long long, before narrowing: 4294967297 cast to int first could pass
    // as 1. A number written as 3.0 is refused too, because it parses as floating point.
    if (!v.is_number_integer() || v.get<long long>() < low || v.get<long long>() > high)
      return Fail(name, engine::DescribeJson(v) + " is not a whole number in [" + std::to_string(low) + ", " +
                            std::to_string(high) + "]");
    out = static_cast<int>(v.get<long long>());
    return true;
  }
  bool Fraction(const char* name, double& out, double low, double high, bool lowOpen, const char* what,
                bool required) {
    if (!Has(name, required)) return error_.empty();
    const Json& v = object_[name];
    const double x = v.is_number() ? v.get<double>() : std::nan("");
    // The comparisons are negated so that NaN fails them as well. `lowOpen` excludes the lower
    // end: a band of 0 is refused while a maxRise of 0 is accepted.
    if (!v.is_number() || !(lowOpen ? x > low : x >= low) || !(x <= high))
      return Fail(name, engine::DescribeJson(v) + " is not " + what + " in " + (lowOpen ? "(" : "[") + Number(low) +
                            ", " + Number(high) + "]");
    out = x;
    return true;
  }
  // [least, most], whole numbers in [low, high].
  bool Span(const char* name, int& least, int& most, int low, int high) {
    // Both spans are required, so absence is a plain failure here.
    if (!Has(name, true)) return false;
    const Json& v = object_[name];
    const std::string needs =
        "is not [least, most] of whole numbers in [" + std::to_string(low) + ", " + std::to_string(high) + "]";
    if (!v.is_array() || v.size() != 2 || !v[0].is_number_integer() || !v[1].is_number_integer())
      return Fail(name, engine::DescribeJson(v) + " " + needs);
    const long long a = v[0].get<long long>(), b = v[1].get<long long>();
    // Three tests bound both ends, since low <= a <= b <= high follows from them. For colours, [2,
    // 5] fails on 5 and [4, 2] fails on its order.
    if (a < low || b > high || a > b) return Fail(name, "[" + std::to_string(a) + ", " + std::to_string(b) + "] " + needs);
    least = static_cast<int>(a);
    most = static_cast<int>(b);
    return true;
  }
  // Answers false so that a check can return it directly. Later faults don't replace the first.
  bool Fail(const std::string& name, const std::string& why) {
    if (error_.empty()) error_ = prefix_ + name + ": " + why;
    return false;
  }

 private:
  bool Has(const char* name, bool required) {
    if (object_.contains(name)) return true;
    if (required) Fail(name, "is missing");
    return false;
  }

  const Json& object_;
  std::string prefix_;
  std::string& error_;
};

}  // namespace

// The pointer leads into `levels` and is good only until that vector changes.
const CurveLevel* LevelCurve::Find(int level) const {
  for (const CurveLevel& l : levels)
    if (l.level == level) return &l;
  return nullptr;
}

bool ReadLevelCurve(const std::filesystem::path& file, LevelCurve& out, std::string& error) {
  out = LevelCurve{};
  std::string why;
  // Every refusal goes through here, so a caller never gets a half-filled curve, only the defaults
  // and an error that names the file.
  auto refuse = [&](const std::string& what) {
    error = file.string() + ": " + what;
    out = LevelCurve{};
    return false;
  };
  std::ifstream in(file, std::ios::binary);
  if (!in) return refuse("cannot be read");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Json j;
  if (!engine::ParseJson(text, j, why)) return refuse(why);
  if (!j.is_object() || !j.contains("format") || j["format"] != kFormat)
    return refuse("format: not a level curve (no \"format\": \"" + std::string(kFormat) + "\")");
  if (!j.contains("version") || j["version"] != kVersion)
    return refuse("version: " + (j.contains("version") ? engine::DescribeJson(j["version"]) : std::string("missing")) +
                  ", not " + std::to_string(kVersion));
  FieldReader top(j, "", why);
  // The chain stops at the first field that fails, leaving its reason in `why`. Optional fields
  // keep the defaults set by the reset above.
  if (!top.Text("preset", out.preset, true) || !top.Text("mustWin", out.mustWin, false) ||
      !top.Whole("seeds", out.seeds, 1, kMostSeeds, false) ||
      !top.Fraction("band", out.band, 0.0, 1.0, true, "a share of the games", false) ||
      !top.Fraction("maxRise", out.maxRise, 0.0, 1.0, false, "a share of the games", false))
    return refuse(why);
  if (!j.contains("levels") || !j["levels"].is_array() || j["levels"].empty())
    return refuse("levels: not a list of at least one level");
  for (size_t i = 0; i < j["levels"].size(); ++i) {
    const Json& entry = j["levels"][i];
    const std::string at = "levels[" + std::to_string(i) + "]";
    if (!entry.is_object()) return refuse(at + ": " + engine::DescribeJson(entry) + ", not an object");
    CurveLevel l;
    FieldReader r(entry, at + ".", why);
    if (!r.Whole("level", l.level, 1, 100000, true) ||
        !r.Fraction("winRate", l.winRate, 0.0, 1.0, false, "a win rate", true) ||
        !r.Span("colours", l.coloursMin, l.coloursMax, 1, kMostColours) ||
        !r.Span("passengerCount", l.passengersMin, l.passengersMax, kFewestPassengerCount, kMostPassengerCount))
      return refuse(why);
    // Level numbers must rise strictly: 3 then 5 is accepted, a second 3 is refused. This keeps
    // each number unique for Find.
    if (!out.levels.empty() && l.level <= out.levels.back().level)
      return refuse(at + ".level: " + std::to_string(l.level) + " does not follow level " +
                    std::to_string(out.levels.back().level));
    for (const auto& item : entry.items())
      if (item.key() != "level" && item.key() != "winRate" && item.key() != "colours" &&
          item.key() != "passengerCount")
        return refuse(at + "." + item.key() + ": unknown field");
    out.levels.push_back(l);
  }
  // Without this check a misspelt optional field, such as "maxrise", would go unnoticed and leave
  // the default in force.
  for (const auto& item : j.items()) {
    static const char* const kKnown[] = {"format", "version", "preset", "mustWin", "seeds", "band", "maxRise", "levels"};
    bool known = false;
    for (const char* k : kKnown) known = known || item.key() == k;
    if (!known) return refuse(item.key() + ": unknown field");
  }
  return true;
}
