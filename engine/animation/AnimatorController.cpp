/*
 * Turns JSON into an immutable list of states, checking it field by field and throwing
 * AnimatorControllerError at the first problem. LoadFromFile reads and parses the text, then hands
 * over to LoadFromJson, which resolves clip names against the registered clips and computes the
 * hashes that Animator searches by. Once loading succeeds, there is at least one state, names and
 * hashes are unique, and the default index is valid; the animator relies on this without checking
 * again.
 */
#include "engine/animation/AnimatorController.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/animation/Animator.h"
#include "engine/core/Files.h"

namespace engine {

namespace {

using nlohmann::json;

// An empty path means the document as a whole and is left out of the message. Being noreturn, it
// lets callers use a value right after the check that guards it.
[[noreturn]] void Fail(std::string_view source, const std::string& path, const std::string& what) {
  throw AnimatorControllerError(std::string(source) + ": " + (path.empty() ? "" : path + ": ") + what);
}

void RefuseUnknownFields(std::string_view source, const std::string& path, const json& object,
                         std::initializer_list<std::string_view> known) {
  for (const auto& [key, value] : object.items())
    if (std::find(known.begin(), known.end(), key) == known.end())
      Fail(source, path.empty() ? key : path + "." + key, "unknown field");
}

// The result refers to the text inside `object`, so it is valid only while that JSON lives
// unchanged.
const std::string& TextField(std::string_view source, const std::string& path, const json& object,
                             const char* key) {
  const std::string field = path + "." + key;
  auto it = object.find(key);
  if (it == object.end()) Fail(source, field, "missing");
  if (!it->is_string()) Fail(source, field, "must be text");
  const std::string& text = it->get_ref<const std::string&>();
  if (text.empty()) Fail(source, field, "must not be empty");
  return text;
}

}  // namespace

std::unique_ptr<AnimatorController> AnimatorController::LoadFromJson(const json& data, std::string_view source) {
  if (!data.is_object()) Fail(source, "", "an animator controller must be a JSON object");
  RefuseUnknownFields(source, "", data, {"states", "defaultState"});
  auto states = data.find("states");
  if (states == data.end()) Fail(source, "states", "missing");
  // An empty list is refused because defaultState() indexes the states without a check, starting
  // from index 0.
  if (!states->is_array() || states->empty()) Fail(source, "states", "must be a non-empty list");

  // The constructor is private, so std::make_unique cannot reach it. A throw further down frees
  // the half-built controller.
  std::unique_ptr<AnimatorController> controller(new AnimatorController());
  controller->sourceName_ = std::string(source);
  for (size_t i = 0; i < states->size(); ++i) {
    const json& entry = (*states)[i];
    const std::string path = "states[" + std::to_string(i) + "]";
    if (!entry.is_object()) Fail(source, path, "must be an object");
    RefuseUnknownFields(source, path, entry, {"name", "clip", "speed"});
    AnimatorState state;
    state.name = TextField(source, path, entry, "name");
    state.hash = Animator::StringToHash(state.name);
    // Names are compared before hashes because equal names also have equal hashes, and the message
    // should name the real cause. Two names sharing a hash are refused since FindState(int) could
    // only ever return the first.
    for (const AnimatorState& other : controller->states_) {
      if (other.name == state.name) Fail(source, path + ".name", "a second state named '" + state.name + "'");
      if (other.hash == state.hash)
        Fail(source, path + ".name", "'" + state.name + "' has the same hash as '" + other.name + "'");
    }
    const std::string& clipName = TextField(source, path, entry, "clip");
    state.clip = AnimationClips::Find(clipName);
    if (!state.clip) Fail(source, path + ".clip", "no animation clip named '" + clipName + "' is registered");
    // 1e39 is finite as a double but above the float limit of about 3.4e38, so it is refused. Zero
    // and negative speeds are accepted.
    if (auto speed = entry.find("speed"); speed != entry.end()) {
      // Checked as a double: converting one beyond the range of a float is undefined.
      if (!speed->is_number() || !std::isfinite(speed->get<double>()) ||
          std::fabs(speed->get<double>()) > static_cast<double>(std::numeric_limits<float>::max()))
        Fail(source, path + ".speed", "must be a number");
      state.speed = static_cast<float>(speed->get<double>());
    }
    controller->states_.push_back(std::move(state));
  }
  // Looked up after the loop, so the default may be any state in the list. It is kept as an index,
  // and without the field it stays 0, the first state.
  if (auto initial = data.find("defaultState"); initial != data.end()) {
    if (!initial->is_string()) Fail(source, "defaultState", "must be text");
    const std::string& name = initial->get_ref<const std::string&>();
    auto it = std::find_if(controller->states_.begin(), controller->states_.end(),
                           [&](const AnimatorState& s) { return s.name == name; });
    if (it == controller->states_.end()) Fail(source, "defaultState", "no state named '" + name + "'");
    controller->defaultState_ = static_cast<size_t>(it - controller->states_.begin());
  }
  // Several states may share a clip; listing it once spares PoseRig from visiting it again when it
  // binds.
  for (const AnimatorState& state : controller->states_)
    if (std::find(controller->clips_.begin(), controller->clips_.end(), state.clip) == controller->clips_.end())
      controller->clips_.push_back(state.clip);
  return controller;
}

// Read and parse failures are rethrown as AnimatorControllerError, so a caller has one type to
// catch for them and for bad fields.
std::unique_ptr<AnimatorController> AnimatorController::LoadFromFile(const std::filesystem::path& file) {
  std::string text;
  try {
    text = files::ReadAll(file);
  } catch (const std::exception& e) {
    throw AnimatorControllerError(e.what());
  }
  json data;
  try {
    data = json::parse(text);
  } catch (const json::parse_error& e) {
    throw AnimatorControllerError(file.string() + ": not valid JSON (" + e.what() + ")");
  }
  return LoadFromJson(data, file.string());
}

// A linear scan; loading has ruled out duplicate hashes, so at most one state matches.
const AnimatorState* AnimatorController::FindState(int hash) const {
  for (const AnimatorState& s : states_)
    if (s.hash == hash) return &s;
  return nullptr;
}

const AnimatorState* AnimatorController::FindState(std::string_view name) const {
  for (const AnimatorState& s : states_)
    if (s.name == name) return &s;
  return nullptr;
}

}  // namespace engine
