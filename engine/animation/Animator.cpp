/*
 * Plays controller states as a short list of weighted layers, the state last asked for at the end.
 * Play and CrossFade resolve a state by hash, then replace the list or append to it; Advance moves
 * the clocks and the fade, and PoseRig reads the result through layers(). The layers point into
 * the bound controller's states, so code that follows those pointers calls Ready first, which
 * rebinds if the controller has changed.
 */
#include "engine/animation/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/AnimationSystem.h"
#include "engine/core/Log.h"
#include "engine/data/TypeRegistry.h"
#include "engine/math/Mathf.h"
#include "engine/scene/Engine.h"

namespace engine {

int Animator::StringToHash(std::string_view name) {
  // The arithmetic wraps modulo 2^32 and the final cast makes the result signed, so hashes can be
  // negative: "a" gives -468965076. Reading unsigned chars keeps non-ASCII bytes from being
  // sign-extended.
  uint32_t hash = 2166136261u;
  for (unsigned char c : name) {
    hash ^= c;
    hash *= 16777619u;
  }
  return static_cast<int>(hash);
}

void Animator::Register(TypeRegistry& types) {
  types.Type<AnimatorController>("AnimatorController");
  types.Type<Animator>("Animator")
      .Field("controller", &Animator::controller)
      .Field("speed", &Animator::speed)
      .Operation("Play", [](Animator& animator, const std::string& stateName) { animator.Play(stateName); });
}

void Animator::OnEnable() { AnimationSystem::Of(Engine::Current()).Add(*this); }

void Animator::OnDisable() {
  if (AnimationSystem* system = AnimationSystem::Find()) system->Remove(*this);
}

// Binding happens at the first question asked, not when the field is assigned, and const getters
// ask too, hence the mutable fields. Without a controller, the layers and any fade are dropped so
// that nothing refers to old states.
bool Animator::Ready() const {
  const AnimatorController* c = controller.get();
  if (!c) {
    bound_ = nullptr;
    layerCount_ = 0;
    fadeDuration_ = 0.f;
    return false;
  }
  // The address alone could not tell a new controller from an old one that stood in the same
  // memory, so slot and generation are compared as well.
  if (c != bound_ || c->liveSlot() != boundSlot_ || c->liveGeneration() != boundGeneration_) {
    bound_ = c;
    boundSlot_ = c->liveSlot();
    boundGeneration_ = c->liveGeneration();
    layers_[0] = {&c->defaultState(), 0.0, 1.f};
    layerCount_ = 1;
    fadeDuration_ = 0.f;
  }
  return true;
}

const AnimatorState* Animator::Resolve(int hash, std::string_view nameForLog) {
  const AnimatorState* state = Ready() ? bound_->FindState(hash) : nullptr;
  if (state) return state;
  // Remembered by hash, so a call repeated every frame logs a single line.
  if (std::find(warned_.begin(), warned_.end(), hash) == warned_.end()) {
    warned_.push_back(hash);
    // Appended piece by piece: g++ 12 sees a false overlap in chained string additions at -O3.
    std::string message = "Animator on '";
    message += sceneObject().name();
    message += bound_ ? "': no state " : "': no controller to play ";
    if (nameForLog.empty()) {
      message += '#';
      message += std::to_string(hash);
    } else {
      message += '\'';
      message += nameForLog;
      message += '\'';
    }
    Log::Warning(message);
  }
  return nullptr;
}

void Animator::Play(std::string_view stateName) {
  if (const AnimatorState* state = Resolve(StringToHash(stateName), stateName)) SwitchTo(*state);
}
void Animator::Play(int stateHash) {
  if (const AnimatorState* state = Resolve(stateHash, {})) SwitchTo(*state);
}
void Animator::CrossFade(std::string_view stateName, float normalizedTransitionDuration) {
  if (const AnimatorState* state = Resolve(StringToHash(stateName), stateName))
    FadeTo(*state, normalizedTransitionDuration);
}
void Animator::CrossFade(int stateHash, float normalizedTransitionDuration) {
  if (const AnimatorState* state = Resolve(stateHash, {})) FadeTo(*state, normalizedTransitionDuration);
}

void Animator::SwitchTo(const AnimatorState& state) {
  // A state still playing in any layer (the newest such layer) goes on where it is.
  Layer next{&state, 0.0, 1.f};
  // Searched from the newest because a state can be in two layers: fading Idle to Run and back to
  // Idle gives Idle, Run, Idle. The time is copied before layers_[0] is overwritten, since it may
  // come from there.
  for (int i = layerCount_ - 1; i >= 0; --i)
    if (layers_[i].state == &state) {
      next.time = layers_[i].time;
      break;
    }
  layers_[0] = next;
  layerCount_ = 1;
  fadeDuration_ = 0.f;
}

// Needs at least one layer, which Resolve guarantees by returning a state only when Ready
// succeeded.
void Animator::FadeTo(const AnimatorState& state, float normalizedDuration) {
  if (layers_[layerCount_ - 1].state == &state) return;  // already playing it, or fading to it
  const float seconds = normalizedDuration * state.clip->length();
  // Negated so that a NaN duration also switches at once. A normal case: 0.25 of a 0.6 s clip
  // fades over 0.15 s.
  if (!(seconds > 0.f)) {
    layers_[0] = {&state, 0.0, 1.f};
    layerCount_ = 1;
    fadeDuration_ = 0.f;
    return;
  }
  if (layerCount_ == kMaxLayers) {
    // Room for the new layer: the faintest one goes, and the others share its weight.
    int faintest = 0;
    for (int i = 1; i < layerCount_; ++i)
      if (layers_[i].weight < layers_[faintest].weight) faintest = i;
    for (int i = faintest; i + 1 < layerCount_; ++i) layers_[i] = layers_[i + 1];
    layerCount_--;
    // Dropping 0.1 from the weights 0.1, 0.2, 0.3 and 0.4 leaves 0.9, so the others become about
    // 0.22, 0.33 and 0.44 and add up to 1 again.
    float total = 0.f;
    for (int i = 0; i < layerCount_; ++i) total += layers_[i].weight;
    for (int i = 0; i < layerCount_; ++i) layers_[i].weight = total > 0.f ? layers_[i].weight / total : 1.f / layerCount_;
  }
  // The fade scales this snapshot, so one that interrupts another starts from the mix reached so
  // far, without a jump.
  for (int i = 0; i < layerCount_; ++i) fadeStartWeights_[i] = layers_[i].weight;
  layers_[layerCount_++] = {&state, 0.0, 0.f};
  fadeDuration_ = seconds;
  fadeElapsed_ = 0.f;
}

void Animator::UpdateWeights() {
  if (fadeDuration_ <= 0.f) {
    layers_[layerCount_ - 1].weight = 1.f;
    return;
  }
  const float w = Mathf::Clamp01(fadeElapsed_ / fadeDuration_);
  for (int i = 0; i + 1 < layerCount_; ++i) layers_[i].weight = fadeStartWeights_[i] * (1.f - w);
  layers_[layerCount_ - 1].weight = w;
}

void Animator::Advance(float seconds) {
  if (!Ready()) return;
  const float step = seconds * speed;
  for (int i = 0; i < layerCount_; ++i) layers_[i].time += static_cast<double>(step * layers_[i].state->speed);
  if (fadeDuration_ > 0.f) {
    // The fade follows the animator's speed but not the states' own speeds. The absolute value
    // lets it finish when playing backwards; at speed 0 it stands still.
    fadeElapsed_ += std::fabs(step);
    if (fadeElapsed_ >= fadeDuration_) {
      // The fade's target becomes the sole layer with its time intact, and UpdateWeights below
      // gives it full weight.
      layers_[0] = layers_[layerCount_ - 1];
      layerCount_ = 1;
      fadeDuration_ = 0.f;
    }
  }
  UpdateWeights();
}

bool Animator::HasState(int stateHash) const { return Ready() && bound_->FindState(stateHash); }

const AnimatorState* Animator::currentState() const { return Ready() ? layers_[layerCount_ - 1].state : nullptr; }

std::string_view Animator::currentStateName() const {
  const AnimatorState* state = currentState();
  return state ? std::string_view(state->name) : std::string_view();
}

float Animator::normalizedTime() const {
  if (!Ready()) return 0.f;
  const Layer& current = layers_[layerCount_ - 1];
  // 3 s into a 2 s clip gives 1.5; backward play can make it negative. The divisor is above zero
  // because clip registration refuses other lengths.
  return static_cast<float>(current.time / current.state->clip->length());
}

std::span<const AnimationClip* const> Animator::animationClips() const {
  if (!Ready()) return {};
  return bound_->animationClips();
}

std::span<const Animator::Layer> Animator::layers() const {
  if (!Ready()) return {};
  return {layers_.data(), static_cast<size_t>(layerCount_)};
}

}  // namespace engine
