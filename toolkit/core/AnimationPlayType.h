#pragma once
// How AnimatorExtensions starts a state after measuring it: not at all, at once, or cross-faded.

namespace EngineExtensions {

enum class AnimationPlayType {
  DurationOnly = 0,  ///< measure only; the animator is left alone
  Regular = 1,       ///< Animator::Play
  CrossFade = 2,     ///< Animator::CrossFade over the given normalised time
};

}  // namespace EngineExtensions
