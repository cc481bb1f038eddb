#pragma once
// Starting and killing tweens on the current engine: the calls game code makes.
//
//   Tweens::LocalMoveY(bag, 3.f + slot, 0.5f, Ease::OutSine)
//       .OnComplete([&bag, slot] { Tweens::LocalMoveY(bag, 1.f + slot, 0.5f, Ease::InSine); });
//   co_await Tweens::LocalMoveZ(passenger, -2.f, 0.5f);
//   Tweens::Kill(passenger);
//
// Every tween reads its start value now and runs as TweenEngine.h describes. Main thread only.

#include "engine/tween/TweenEngine.h"

namespace engine::Tweens {

inline Tween LocalMoveX(Transform& target, float to, float duration, Ease ease = kDefaultEase) {
  return TweenEngine::Current().LocalMoveAxis(target, TweenAxis::X, to, duration, ease);
}
inline Tween LocalMoveY(Transform& target, float to, float duration, Ease ease = kDefaultEase) {
  return TweenEngine::Current().LocalMoveAxis(target, TweenAxis::Y, to, duration, ease);
}
inline Tween LocalMoveZ(Transform& target, float to, float duration, Ease ease = kDefaultEase) {
  return TweenEngine::Current().LocalMoveAxis(target, TweenAxis::Z, to, duration, ease);
}
inline Tween LocalMove(Transform& target, Vector3 to, float duration, Ease ease = kDefaultEase) {
  return TweenEngine::Current().LocalMove(target, to, duration, ease);
}
// To Euler angles in degrees (the convention of Quaternion.h), the shorter way.
inline Tween LocalRotate(Transform& target, Vector3 eulerDegrees, float duration, Ease ease = kDefaultEase) {
  return TweenEngine::Current().LocalRotate(target, eulerDegrees, duration, ease);
}
inline Tween LocalRotate(Transform& target, Quaternion to, float duration, Ease ease = kDefaultEase) {
  return TweenEngine::Current().LocalRotate(target, to, duration, ease);
}
// The alpha of the image's colour, from its current value to `to`.
inline Tween FadeAlpha(Image& target, float to, float duration, Ease ease = kDefaultEase) {
  return TweenEngine::Current().FadeAlpha(target, to, duration, ease);
}

// Kills every running tween of `target` (a Transform or an Image) without completing it: each
// value stays where it is. Answers how many were killed.
inline int Kill(const Object& target) {
  TweenEngine* engine = TweenEngine::Find();
  return engine ? engine->Kill(target) : 0;
}
// Running tweens of `target`.
inline int RunningCount(const Object& target) {
  TweenEngine* engine = TweenEngine::Find();
  return engine ? engine->RunningCount(target) : 0;
}

}  // namespace engine::Tweens
