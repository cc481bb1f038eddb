#pragma once
// Playing animator states and learning how long a clip lasts.
//
// Fade times are the animator's normalised transition durations: a fraction of the target state's
// clip length (0.1 fades over a tenth of it). A state is named, or given by its hash
// (Animator::StringToHash).
//
// The Safe forms skip an animator that is missing or destroyed, without a log line. The others
// expect their animator to exist; an unknown state is the animator's own warning.
//
// Duration and YieldDuration look the name up among the controller's clips (not its states), in
// the controller's order, exactly and case-sensitively; the int forms compare the clips' instance
// ids. When a clip matches, the state of that same name (or the same integer taken as a state
// hash) is started as `playType` says; when none does, nothing plays and the answer is 0, or no
// wait. With the default DurationOnly they only measure.
// Main thread only.

#include <optional>
#include <string_view>

#include "engine/animation/Animator.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Routine.h"
#include "toolkit/core/AnimationPlayType.h"

namespace EngineExtensions {

class AnimatorExtensions {
 public:
  AnimatorExtensions() = delete;

  static void SafePlay(const engine::Ref<engine::Animator>& animator, std::string_view animationName);
  static void SafePlay(const engine::Ref<engine::Animator>& animator, int animationId);
  static void SafeCrossFade(const engine::Ref<engine::Animator>& animator, std::string_view animationName,
                            float fadeTime = 0.1f);
  static void SafeCrossFade(const engine::Ref<engine::Animator>& animator, int animationId,
                            float fadeTime = 0.1f);

  // CrossFade: cross-fades over crossFadeTime; Regular: plays; DurationOnly: nothing.
  static void PlayAnimationByType(engine::Animator& animator, std::string_view animationName,
                                  AnimationPlayType playType, float crossFadeTime = 0.1f);
  static void PlayAnimationByType(engine::Animator& animator, int animationId, AnimationPlayType playType,
                                  float crossFadeTime = 0.1f);

  // The clip's length in seconds (0 when no clip matches).
  static float Duration(engine::Animator& animator, std::string_view animationName,
                        AnimationPlayType playType = AnimationPlayType::DurationOnly,
                        float crossFadeTime = 0.1f);
  static float Duration(engine::Animator& animator, int id,
                        AnimationPlayType playType = AnimationPlayType::DurationOnly,
                        float crossFadeTime = 0.1f);

  // A wait of the clip's length for a routine, or nothing when no clip matches:
  //     if (auto wait = AnimatorExtensions::YieldDuration(animator, "Cheer", AnimationPlayType::Regular))
  //       co_await *wait;
  static std::optional<engine::WaitForSeconds> YieldDuration(
      engine::Animator& animator, std::string_view animationName,
      AnimationPlayType playType = AnimationPlayType::DurationOnly, float crossFadeTime = 0.1f);
  static std::optional<engine::WaitForSeconds> YieldDuration(
      engine::Animator& animator, int id, AnimationPlayType playType = AnimationPlayType::DurationOnly,
      float crossFadeTime = 0.1f);
};

}  // namespace EngineExtensions
