/*
 * Looks up a clip among an animator's clips, optionally starts the state of the same name or
 * number, and reports the clip's length as seconds or as a wait. The string and integer forms run
 * in parallel and share MeasureAndStart, which leaves the choice between playing, fading and doing
 * nothing to PlayAnimationByType. The Safe forms bypass the lookup and only guard against an
 * absent animator.
 */
#include "toolkit/core/AnimatorExtensions.h"

namespace EngineExtensions {

using engine::AnimationClip;
using engine::Animator;
using engine::Ref;

namespace {

// Scans linearly, so the first of several clips with the same name wins. The caller gets a
// borrowed pointer, or null when nothing matches.
const AnimationClip* FindClip(const Animator& animator, std::string_view name) {
  for (const AnimationClip* clip : animator.animationClips())
    if (clip->name() == name) return clip;
  return nullptr;
}

const AnimationClip* FindClip(const Animator& animator, int id) {
  for (const AnimationClip* clip : animator.animationClips())
    if (clip->GetInstanceID() == id) return clip;
  return nullptr;
}

// Starts the state and answers the clip's length; 0 and nothing started without a clip.
template <class State>
float MeasureAndStart(Animator& animator, const AnimationClip* clip, State state, AnimationPlayType playType,
                      float crossFadeTime) {
  // Leaving before the start keeps the two results tied: a state is never started without a clip
  // length to report.
  if (!clip) return 0.f;
  AnimatorExtensions::PlayAnimationByType(animator, state, playType, crossFadeTime);
  return clip->length();
}

// Takes the clip as well as the seconds because 0 is ambiguous: a clip of zero length still yields
// a wait, while a missing clip yields none.
std::optional<engine::WaitForSeconds> WaitOf(const AnimationClip* clip, float seconds) {
  if (!clip) return std::nullopt;
  return engine::WaitForSeconds{seconds};
}

}  // namespace

void AnimatorExtensions::SafePlay(const Ref<Animator>& animator, std::string_view animationName) {
  if (Animator* a = animator.get()) a->Play(animationName);
}

void AnimatorExtensions::SafePlay(const Ref<Animator>& animator, int animationId) {
  if (Animator* a = animator.get()) a->Play(animationId);
}

void AnimatorExtensions::SafeCrossFade(const Ref<Animator>& animator, std::string_view animationName,
                                       float fadeTime) {
  if (Animator* a = animator.get()) a->CrossFade(animationName, fadeTime);
}

void AnimatorExtensions::SafeCrossFade(const Ref<Animator>& animator, int animationId, float fadeTime) {
  if (Animator* a = animator.get()) a->CrossFade(animationId, fadeTime);
}

// There is no default case, so a value outside the enum starts nothing, just like DurationOnly.
void AnimatorExtensions::PlayAnimationByType(Animator& animator, std::string_view animationName,
                                             AnimationPlayType playType, float crossFadeTime) {
  switch (playType) {
    case AnimationPlayType::CrossFade:
      animator.CrossFade(animationName, crossFadeTime);
      break;
    case AnimationPlayType::Regular:
      animator.Play(animationName);
      break;
    case AnimationPlayType::DurationOnly:
      break;
  }
}

void AnimatorExtensions::PlayAnimationByType(Animator& animator, int animationId, AnimationPlayType playType,
                                             float crossFadeTime) {
  switch (playType) {
    case AnimationPlayType::CrossFade:
      animator.CrossFade(animationId, crossFadeTime);
      break;
    case AnimationPlayType::Regular:
      animator.Play(animationId);
      break;
    case AnimationPlayType::DurationOnly:
      break;
  }
}

// One name serves as both clip name and state name. For a matching clip of 2 seconds, Regular
// plays the state and returns 2; CrossFade also returns 2, as the fade time is not added.
float AnimatorExtensions::Duration(Animator& animator, std::string_view animationName,
                                   AnimationPlayType playType, float crossFadeTime) {
  return MeasureAndStart(animator, FindClip(animator, animationName), animationName, playType, crossFadeTime);
}

// The same integer is compared with clip instance ids and then passed on as the state to start.
float AnimatorExtensions::Duration(Animator& animator, int id, AnimationPlayType playType,
                                   float crossFadeTime) {
  return MeasureAndStart(animator, FindClip(animator, id), id, playType, crossFadeTime);
}

std::optional<engine::WaitForSeconds> AnimatorExtensions::YieldDuration(Animator& animator,
                                                                        std::string_view animationName,
                                                                        AnimationPlayType playType,
                                                                        float crossFadeTime) {
  const AnimationClip* clip = FindClip(animator, animationName);
  // The argument is evaluated first, so the state has already been started when the caller
  // receives the wait. Reusing clip saves a second lookup.
  return WaitOf(clip, MeasureAndStart(animator, clip, animationName, playType, crossFadeTime));
}

std::optional<engine::WaitForSeconds> AnimatorExtensions::YieldDuration(Animator& animator, int id,
                                                                        AnimationPlayType playType,
                                                                        float crossFadeTime) {
  const AnimationClip* clip = FindClip(animator, id);
  return WaitOf(clip, MeasureAndStart(animator, clip, id, playType, crossFadeTime));
}

}  // namespace EngineExtensions
