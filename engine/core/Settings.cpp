/*
 * Keeps typed values in a sorted map and mirrors them to a JSON file. The constructor loads the
 * file, the setters change the map and mark it dirty, and Save writes the whole map and clears the
 * mark once the write has gone through. ReadEntry and Save are two halves of one format: a kind or
 * a key name changed in one must change in the other. What could not be read back is refused
 * before it reaches the map, so Save can write whatever it finds there.
 */
#include "engine/core/Settings.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Files.h"
#include "engine/core/JsonText.h"
#include "engine/core/Log.h"
#include "engine/core/detail/Runtime.h"

namespace engine {

namespace {

// A key in double quotes for a log line; broken UTF-8 shows as U+FFFD.
std::string Quoted(std::string_view key) {
  // The library's default handler throws on broken UTF-8, and a broken key is one of the things
  // these log lines report.
  return nlohmann::json(std::string(key)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// Keeps log lines short: a value of 50 bytes becomes its first 36 and three dots.
std::string Describe(const nlohmann::json& value) {
  std::string text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  return text.size() > 40 ? text.substr(0, 36) + "..." : text;
}

// Reads one entry {"type": ..., "value": ...}; answers why it cannot be read, or nothing.
std::string ReadEntry(const nlohmann::json& entry, std::variant<int, float, std::string>& out) {
  // The checks run left to right, so neither key is indexed before it is known to exist; on a
  // const object, indexing a missing key is undefined.
  if (!entry.is_object() || !entry.contains("type") || !entry["type"].is_string() || !entry.contains("value"))
    return "an entry is {\"type\": ..., \"value\": ...}, got " + Describe(entry);
  const std::string& kind = entry["type"].get_ref<const std::string&>();
  const nlohmann::json& v = entry["value"];
  if (kind == "int") {
    constexpr double lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    const std::string wanted = " is not a whole number from -2147483648 to 2147483647";
    // Asked before is_number_integer, which is true for unsigned numbers as well. Read as a long
    // long, 18446744073709551615 would turn into -1 and pass the range check.
    if (v.is_number_unsigned()) {
      if (v.get<unsigned long long>() > static_cast<unsigned long long>(hi)) return Describe(v) + wanted;
      out = static_cast<int>(v.get<unsigned long long>());
    } else if (v.is_number_integer()) {
      long long i = v.get<long long>();
      if (i < lo || i > hi) return Describe(v) + wanted;
      out = static_cast<int>(i);
    } else if (v.is_number_float()) {
      double d = v.get<double>();
      // A whole number written as a float is accepted: 5.0 reads as 5, while 5.5 is refused. The
      // range is checked before the cast, which is undefined for values an int cannot hold.
      if (!(d >= lo && d <= hi) || d != std::floor(d)) return Describe(v) + wanted;
      out = static_cast<int>(d);
    } else {
      return Describe(v) + wanted;
    }
  } else if (kind == "float") {
    // 1e39 is finite as a double but beyond the largest float, about 3.4e38, so the size is
    // checked as well.
    if (!v.is_number() || !std::isfinite(v.get<double>()) ||
        std::fabs(v.get<double>()) > static_cast<double>(std::numeric_limits<float>::max()))
      return Describe(v) + " is not a finite float";
    out = static_cast<float>(v.get<double>());
  } else if (kind == "string") {
    if (!v.is_string()) return Describe(v) + " is not a text";
    out = v.get<std::string>();
  } else {
    return "unknown type " + Quoted(kind);
  }
  return {};
}

void Refuse(std::string_view key, const std::string& why) {
  Log::Error("The stored setting " + Quoted(key) + " was not changed: " + why);
}

}  // namespace

Settings::Settings(std::filesystem::path file) : file_(std::move(file)) {
  if (file_.empty()) return;
  text_.reserve(kTextRoom);
  files::RemoveStaleTemporaries(file_);
  Load();
}

Settings::~Settings() {
  // Last chance for changes made since the last write; Save does nothing to the disk for a
  // memory-only store.
  if (dirty_) Save();
}

// Throws std::logic_error when no engine is installed.
Settings& Settings::Stored() { return *detail::CurrentRuntime().settings; }

void Settings::Load() {
  std::error_code ec;
  if (!std::filesystem::exists(file_, ec)) return;
  std::filesystem::path aside = file_;
  aside += ".corrupt";
  std::string text;
  // Entries are gathered here and moved into values_ only after the whole document has been
  // walked, so an exception halfway leaves no half-loaded map.
  std::map<std::string, Value, std::less<>> loaded;
  std::vector<std::string> dropped;
  try {
    text = files::ReadAll(file_);
    nlohmann::json doc = nlohmann::json::parse(text);
    if (!doc.is_object() || !doc.contains("values") || !doc["values"].is_object())
      throw std::runtime_error("no \"values\" object");
    for (auto& [key, entry] : doc["values"].items()) {
      Value value;
      std::string why = ReadEntry(entry, value);
      if (why.empty())
        loaded[key] = std::move(value);
      else
        dropped.push_back("The stored setting " + Quoted(key) + " in " + file_.filename().string() +
                          " is unreadable (" + why + "); it is dropped, the other settings are kept");
    }
  } catch (const std::exception& e) {
    // The error code form does not throw, so a failed rename still lets play start from empty
    // settings. dirty_ stays false here, and no new file is written until a setting changes.
    std::filesystem::rename(file_, aside, ec);
    Log::Warning("Stored settings in " + file_.string() + " are unreadable (" + e.what() +
                 "); kept aside as " + aside.filename().string() + ", starting from empty settings");
    values_.clear();
    return;
  }
  values_ = std::move(loaded);
  if (dropped.empty()) return;
  for (const std::string& line : dropped) Log::Warning(line);
  try {
    // Writes the text exactly as it was read, before the mark below lets a save replace the
    // original without the dropped entries.
    files::WriteAtomically(aside, text);
  } catch (const std::exception& e) {
    Log::Warning(std::string("The unreadable settings could not be kept aside: ") + e.what());
  }
  dirty_ = true;  // the good keys go back to disk at the end of the first frame
}

void Settings::Save() {
  if (file_.empty()) {
    dirty_ = false;
    return;
  }
  // The text the JSON library's dump(2) makes of {"values": {key: {"type", "value"}}, "version": 1},
  // written into the kept buffer: a save in play (the level reached, a toggle) takes no heap once
  // the buffer has held a text this long.
  std::string& text = text_;
  // clear() keeps the capacity, which is what lets the next save reuse the buffer.
  text.clear();
  text += "{\n  \"values\": {";
  bool first = true;
  for (const auto& [key, value] : values_) {
    text += first ? "\n    " : ",\n    ";
    first = false;
    AppendJsonString(text, key);
    text += ": {\n      \"type\": ";
    char number[64];
    if (auto* i = std::get_if<int>(&value)) {
      text += "\"int\",\n      \"value\": ";
      // to_chars writes no terminator, so the returned end pointer gives the length. An int takes
      // at most 11 characters, and 64 always suffice.
      text.append(number, std::to_chars(number, number + sizeof number, *i).ptr);
    } else if (auto* f = std::get_if<float>(&value)) {
      text += "\"float\",\n      \"value\": ";
      AppendJsonNumber(text, *f);
    } else {
      text += "\"string\",\n      \"value\": ";
      AppendJsonString(text, std::get<std::string>(value));
    }
    text += "\n    }";
  }
  // With no entries the object closes on the same line, as {}; otherwise the brace goes on a line
  // of its own after the last entry.
  text += first ? "},\n  \"version\": 1\n}\n" : "\n  },\n  \"version\": 1\n}\n";
  try {
    files::WriteAtomically(file_, text);
    // Reached only when the write did not throw; after a failure the mark stays and the changes
    // remain pending.
    dirty_ = false;
    if (failing_) Log::Info("Stored settings are written to " + file_.string() + " again");
    failing_ = false;
  } catch (const std::exception& e) {
    // Retried at the end of every frame with changes pending: one line until a write goes through.
    if (!failing_)
      Log::Error(std::string("Stored settings could not be written: ") + e.what() +
                 " (the changes stay in memory, and writing is retried)");
    failing_ = true;
  }
}

void Settings::Set(std::string_view key, Value value) {
  if (!IsUtf8(key)) {
    Log::Error("A stored setting was not set: its key " + Quoted(key) + " is not valid UTF-8");
    return;
  }
  // The map's transparent comparison finds a string_view directly, so a std::string is built only
  // for a new key.
  auto it = values_.find(key);
  if (it != values_.end()) {
    // An unchanged value causes no write. Variants of different kinds are never equal, so the int
    // 1 over the float 1.0 counts as a change.
    if (it->second == value) return;
    it->second = std::move(value);
  } else {
    values_.emplace(std::string(key), std::move(value));
  }
  dirty_ = true;
}

void Settings::SetInt(std::string_view key, int value) { Set(key, value); }

void Settings::SetFloat(std::string_view key, float value) {
  // JSON has no notation for these values. A NaN would also differ from itself in Set and mark the
  // settings dirty on every call.
  if (!std::isfinite(value)) {
    Refuse(key, std::string(std::isnan(value) ? "NaN" : value > 0 ? "Infinity" : "-Infinity") +
                    " is not a finite number");
    return;
  }
  Set(key, value);
}

void Settings::SetString(std::string_view key, std::string_view value) {
  if (!IsUtf8(value)) {
    Refuse(key, "the text is not valid UTF-8");
    return;
  }
  Set(key, std::string(value));
}

int Settings::GetInt(std::string_view key, int defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  const int* v = std::get_if<int>(&it->second);
  return v ? *v : defaultValue;
}

// No conversion between kinds: a key stored as the int 3 answers the default here, not 3.0.
float Settings::GetFloat(std::string_view key, float defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  const float* v = std::get_if<float>(&it->second);
  return v ? *v : defaultValue;
}

std::string Settings::GetString(std::string_view key, std::string_view defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::string(defaultValue);
  const std::string* v = std::get_if<std::string>(&it->second);
  return v ? *v : std::string(defaultValue);
}

bool Settings::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

void Settings::DeleteKey(std::string_view key) {
  auto it = values_.find(key);
  if (it == values_.end()) return;
  values_.erase(it);
  dirty_ = true;
}

void Settings::DeleteAll() {
  // Nothing to delete means nothing to write, so dirty_ keeps its state.
  if (values_.empty()) return;
  values_.clear();
  dirty_ = true;
}

}  // namespace engine
