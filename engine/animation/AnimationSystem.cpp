/*
 * Runs the animation step of a frame over the enabled animators and rigs: clocks and fades first,
 * poses after. Animator and PoseRig join through Of when enabled and leave through Find when
 * disabled; the lists hold bare pointers and own nothing. The last pass looked up is cached
 * together with its engine, so repeated lookups skip the subsystem search.
 */
#include "engine/animation/AnimationSystem.h"

#include <algorithm>

#include "engine/animation/Animator.h"
#include "engine/animation/PoseRig.h"

namespace engine {

namespace {
AnimationSystem* g_last = nullptr;
Engine* g_lastEngine = nullptr;

template <class T>
void Erase(std::vector<T*>& list, T* item) {
  auto it = std::find(list.begin(), list.end(), item);
  if (it == list.end()) return;
  *it = list.back();  // order does not matter: animators and rigs are independent
  list.pop_back();
}
}  // namespace

// The cache must not outlive the pass it points to; if it holds another engine's pass, it is left
// alone.
AnimationSystem::~AnimationSystem() {
  if (g_last == this) g_last = nullptr, g_lastEngine = nullptr;
}

AnimationSystem& AnimationSystem::Of(Engine& engine) {
  if (g_last && g_lastEngine == &engine) return *g_last;
  AnimationSystem* found = engine.GetSubsystem<AnimationSystem>();
  if (!found) found = &engine.AddSubsystem<AnimationSystem>(engine);
  g_last = found;
  g_lastEngine = &engine;
  return *found;
}

// Creates nothing, so OnDisable can call it when there is no current engine or no pass.
AnimationSystem* AnimationSystem::Find() {
  if (!Engine::HasCurrent()) return nullptr;
  Engine& engine = Engine::Current();
  if (g_last && g_lastEngine == &engine) return g_last;
  return engine.GetSubsystem<AnimationSystem>();
}

void AnimationSystem::Add(Animator& animator) {
  if (std::find(animators_.begin(), animators_.end(), &animator) == animators_.end()) animators_.push_back(&animator);
}
void AnimationSystem::Remove(Animator& animator) { Erase(animators_, &animator); }
void AnimationSystem::Add(PoseRig& rig) {
  if (std::find(rigs_.begin(), rigs_.end(), &rig) == rigs_.end()) rigs_.push_back(&rig);
}
void AnimationSystem::Remove(PoseRig& rig) { Erase(rigs_, &rig); }

void AnimationSystem::TweenPass(float dt) {
  // Neither step runs outside code, so the lists cannot change under the loops.
  for (Animator* animator : animators_) animator->Advance(dt);
  // Starts only after the whole animator loop, because a rig may read the layers of an animator on
  // another object.
  for (PoseRig* rig : rigs_) rig->Apply();
}

}  // namespace engine
