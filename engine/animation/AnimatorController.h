#pragma once
// AnimatorController: the asset that lists an animator's states and the clip each plays.
//
// File format (JSON, e.g. assets/animation/Character.controller.json):
//   {
//     "states": [                                   // at least one; names unique
//       { "name": "Idle", "clip": "CharacterIdle" },
//       { "name": "Run",  "clip": "CharacterRun", "speed": 1.0 }   // speed optional, default 1
//     ],
//     "defaultState": "Idle"                        // optional; the first state when absent
//   }
// Clips are the registered procedural clips (AnimationClip.h), named exactly. Unknown fields are
// refused so that a misspelt one is not silently ignored. Every error names the source, the field
// path and what is wrong; loading never crashes on bad data.
// Main thread only.

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/animation/AnimationClip.h"
#include "engine/scene/Object.h"

namespace engine {

class AnimatorControllerError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct AnimatorState {
  std::string name;
  int hash = 0;  ///< Animator::StringToHash(name)
  const AnimationClip* clip = nullptr;
  float speed = 1.f;  ///< multiplies the animator's speed for this state
};

class AnimatorController final : public Object {
 public:
  // Throws AnimatorControllerError naming `sourceName` and the offending field.
  static std::unique_ptr<AnimatorController> LoadFromJson(const nlohmann::json& data, std::string_view sourceName);
  // Reads and parses the file first; errors name the file.
  static std::unique_ptr<AnimatorController> LoadFromFile(const std::filesystem::path& file);

  const std::string& sourceName() const { return sourceName_; }
  const std::vector<AnimatorState>& states() const { return states_; }
  const AnimatorState& defaultState() const { return states_[defaultState_]; }
  const AnimatorState* FindState(int hash) const;
  const AnimatorState* FindState(std::string_view name) const;
  // The clips of the states, in state order, each once.
  const std::vector<const AnimationClip*>& animationClips() const { return clips_; }

 private:
  AnimatorController() = default;

  std::string sourceName_;
  std::vector<AnimatorState> states_;
  size_t defaultState_ = 0;
  std::vector<const AnimationClip*> clips_;
};

}  // namespace engine
