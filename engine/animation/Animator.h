#pragma once
// Animator: plays the states of an AnimatorController, switching or cross-fading between them.
//
// Contract:
//   - Time: each frame, in the tween phase (Engine.h), the animation pass advances every active and
//     enabled animator by the scaled frame time x `speed` x the state's speed. A disabled animator
//     (or one on an inactive object) does not advance, and its rig holds the pose it had.
//   - Before anything is asked of it, an animator plays its controller's default state from 0.
//   - Play(state): immediate. The state already playing (or being faded to, or fading out) keeps
//     playing where it is and any fade ends at once; any other state starts from 0.
//   - CrossFade(state, d): fades to the state over d x its clip's length seconds (a normalised
//     duration), starting it from 0; the states playing before fade out together. Asking for the
//     state already being played or faded to changes nothing. d <= 0 switches at once, from 0.
//   - The current state is the one last asked for; normalizedTime is its seconds played over its
//     clip's length (the integer part counts loops; clips that do not loop hold their last pose).
//   - States are named or given by StringToHash(name). An unknown state, or a call without a
//     controller, logs a warning (once per animator and state) and changes nothing.
// Main thread only.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/AnimatorController.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace engine {

class TypeRegistry;

class Animator : public Component {
 public:
  // ---- serialised fields ----
  // The states. Scene data names the controller asset, "animation/Character.controller", which
  // the asset store loads once and shares; a missing or broken one is a data error of the file.
  Ref<AnimatorController> controller;
  float speed = 1.f;  ///< playback speed; 0 holds, negative plays backwards

  // Fields controller and speed; operation Play(state name) for scene bindings.
  static void Register(TypeRegistry& types);

  // The state hash of a name: FNV-1a of its bytes, as a signed 32-bit integer.
  static int StringToHash(std::string_view name);

  void Play(std::string_view stateName);
  void Play(int stateHash);
  void CrossFade(std::string_view stateName, float normalizedTransitionDuration);
  void CrossFade(int stateHash, float normalizedTransitionDuration);

  bool HasState(int stateHash) const;
  // The state last asked for (the default one at first); nullptr without a controller.
  const AnimatorState* currentState() const;
  std::string_view currentStateName() const;
  bool IsInState(std::string_view stateName) const { return currentStateName() == stateName; }
  float normalizedTime() const;
  bool IsInTransition() const { return fadeDuration_ > 0.f; }
  // The controller's clips in its order (empty without a controller).
  std::span<const AnimationClip* const> animationClips() const;

  // One playing state and its share of the pose; the current state is last.
  struct Layer {
    const AnimatorState* state = nullptr;
    double time = 0.0;   ///< seconds into its clip (unwrapped)
    float weight = 0.f;  ///< the weights of all layers add up to 1
  };
  std::span<const Layer> layers() const;

  // Moves time on by `seconds` of game time (the animation pass calls it each frame).
  void Advance(float seconds);

  void OnEnable() override;
  void OnDisable() override;

 private:
  static constexpr int kMaxLayers = 4;

  // Binds the controller if it changed: its default state from 0. False without one.
  bool Ready() const;
  const AnimatorState* Resolve(int hash, std::string_view nameForLog);
  void SwitchTo(const AnimatorState& state);
  void FadeTo(const AnimatorState& state, float normalizedDuration);
  void UpdateWeights();

  mutable const AnimatorController* bound_ = nullptr;
  mutable uint32_t boundSlot_ = 0, boundGeneration_ = 0;
  mutable std::array<Layer, kMaxLayers> layers_{};
  mutable int layerCount_ = 0;
  mutable std::array<float, kMaxLayers> fadeStartWeights_{};
  mutable float fadeDuration_ = 0.f;  ///< > 0 while fading to the last layer
  mutable float fadeElapsed_ = 0.f;
  std::vector<int> warned_;  ///< state hashes already reported unknown
};

}  // namespace engine
