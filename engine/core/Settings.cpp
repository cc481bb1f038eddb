#include "engine/core/Settings.h"

#include <nlohmann/json.hpp>

#include "engine/core/Files.h"
#include "engine/core/Log.h"
#include "engine/core/detail/Runtime.h"

namespace engine {

Settings::Settings(std::filesystem::path file) : file_(std::move(file)) {
  if (!file_.empty()) Load();
}

Settings::~Settings() {
  if (dirty_) Save();
}

Settings& Settings::Stored() { return *detail::CurrentRuntime().settings; }

void Settings::Load() {
  std::error_code ec;
  if (!std::filesystem::exists(file_, ec)) return;
  try {
    nlohmann::json doc = nlohmann::json::parse(files::ReadAll(file_));
    if (!doc.is_object() || !doc.contains("values") || !doc["values"].is_object())
      throw std::runtime_error("no \"values\" object");
    std::map<std::string, Value, std::less<>> loaded;
    for (auto& [key, entry] : doc["values"].items()) {
      const std::string& kind = entry.at("type").get_ref<const std::string&>();
      const nlohmann::json& v = entry.at("value");
      if (kind == "int")
        loaded[key] = v.get<int>();
      else if (kind == "float")
        loaded[key] = v.get<float>();
      else if (kind == "string")
        loaded[key] = v.get<std::string>();
      else
        throw std::runtime_error("key \"" + key + "\" has unknown type \"" + kind + "\"");
    }
    values_ = std::move(loaded);
  } catch (const std::exception& e) {
    std::filesystem::path aside = file_;
    aside += ".corrupt";
    std::filesystem::rename(file_, aside, ec);
    Log::Warning("Stored settings in " + file_.string() + " are unreadable (" + e.what() +
                 "); kept aside as " + aside.filename().string() + ", starting from empty settings");
    values_.clear();
  }
}

void Settings::Save() {
  if (file_.empty()) {
    dirty_ = false;
    return;
  }
  nlohmann::json values = nlohmann::json::object();
  for (const auto& [key, value] : values_) {
    nlohmann::json entry;
    if (auto* i = std::get_if<int>(&value)) {
      entry = {{"type", "int"}, {"value", *i}};
    } else if (auto* f = std::get_if<float>(&value)) {
      entry = {{"type", "float"}, {"value", *f}};
    } else {
      entry = {{"type", "string"}, {"value", std::get<std::string>(value)}};
    }
    values[key] = std::move(entry);
  }
  nlohmann::json doc = {{"version", 1}, {"values", std::move(values)}};
  try {
    files::WriteAtomically(file_, doc.dump(2) + "\n");
    dirty_ = false;
  } catch (const std::exception& e) {
    Log::Error(std::string("Stored settings could not be written: ") + e.what());
  }
}

void Settings::Set(std::string_view key, Value value) {
  auto it = values_.find(key);
  if (it != values_.end()) {
    if (it->second == value) return;
    it->second = std::move(value);
  } else {
    values_.emplace(std::string(key), std::move(value));
  }
  dirty_ = true;
}

void Settings::SetInt(std::string_view key, int value) { Set(key, value); }
void Settings::SetFloat(std::string_view key, float value) { Set(key, value); }
void Settings::SetString(std::string_view key, std::string_view value) { Set(key, std::string(value)); }

int Settings::GetInt(std::string_view key, int defaultValue) const {
  auto it = values_.find(key);
  if (it == values_.end()) return defaultValue;
  const int* v = std::get_if<int>(&it->second);
  return v ? *v : defaultValue;
}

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
  if (values_.empty()) return;
  values_.clear();
  dirty_ = true;
}

}  // namespace engine
