/*
 * Runs a particle effect on the CPU: emits particles from a cone, moves them, and retires them
 * when their lifetime is spent. Play starts a cycle, and Update passes the frame time to Simulate,
 * which first ages the living particles and then emits new ones. Two flags carry the state:
 * emitting_ says whether new particles are due, while playing_ stays true until the last particle
 * has died after emission ran out. Random values come from a per-system generator, so a fixed seed
 * and the same sequence of calls repeat the same effect. Settings are copied through the type
 * registry, not member by member.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/core/Time.h"
#include "engine/data/TypeRegistry.h"
#include "engine/math/Mathf.h"
#include "engine/scene/Engine.h"
#include "engine/data/Instantiate.h"

namespace engine {

namespace {
// World units per second squared along world y, scaled by gravityModifier; a modifier of 0 lets
// particles drift straight.
constexpr float kGravity = -9.81f;
constexpr float kTwoPi = 2.f * Mathf::PI;
}  // namespace

// ---- playback -----------------------------------------------------------------------------------

std::vector<ParticleSystem*> ParticleSystem::Targets(bool withChildren) {
  if (!withChildren) return {this};
  std::vector<ParticleSystem*> all = sceneObject().GetComponentsInChildren<ParticleSystem>(true);
  // This system first, then the rest in hierarchy order.
  auto self = std::find(all.begin(), all.end(), this);
  // Moves this system to the front and shifts those before it back by one: A, self, B becomes
  // self, A, B.
  if (self != all.end()) std::rotate(all.begin(), self, self + 1);
  return all;
}

// Used by Play and by each loop in Simulate. Any fraction of a particle still owed is dropped, and
// the burst fires at once.
void ParticleSystem::StartCycle() {
  playbackTime_ = 0.f;
  emitAccumulator_ = 0.f;
  emitting_ = true;
  Emit(burstCount);
}

void ParticleSystem::Play(bool withChildren) {
  // The single-system case is handled apart, which avoids building a vector of targets. A system
  // still emitting is left alone, so calling Play again does not restart its cycle; one that has
  // finished emitting starts over and keeps its remaining particles.
  if (!withChildren) {
    if (playing_ && emitting_) return;
    playing_ = true;
    StartCycle();
    return;
  }
  for (ParticleSystem* ps : Targets(withChildren)) {
    if (ps->playing_ && ps->emitting_) continue;
    ps->playing_ = true;
    ps->StartCycle();
  }
}

void ParticleSystem::PrepareForPlay() {
  // Estimates how many particles live at once: the burst, plus the rate times the lifetime, plus
  // one for rounding. A burst of 10 at 20 per second living 2 seconds gives 51, capped by
  // maxParticles. Emit still grows the buffer if this is too small.
  const float perCycle = static_cast<float>(std::max(0, burstCount)) +
                         std::max(0.f, rateOverTime) * std::max(0.f, startLifetime) + 1.f;
  const float room = std::min(static_cast<float>(std::max(0, maxParticles)), perCycle);
  particles_.reserve(static_cast<size_t>(room));
}

// Without the clearing behaviour, particles already out live on, because Simulate moves them
// whatever the flags say.
void ParticleSystem::Stop(bool withChildren, ParticleSystemStopBehavior stopBehavior) {
  for (ParticleSystem* ps : Targets(withChildren)) {
    ps->playing_ = false;
    ps->emitting_ = false;
    ps->playbackTime_ = 0.f;
    ps->emitAccumulator_ = 0.f;
    if (stopBehavior == ParticleSystemStopBehavior::StopEmittingAndClear) ps->particles_.clear();
  }
}

void ParticleSystem::Clear(bool withChildren) {
  for (ParticleSystem* ps : Targets(withChildren)) ps->particles_.clear();
}

float ParticleSystem::NextUnit() {
  // The seed is taken at the first draw; changing randomSeed afterwards has no effect on the
  // running sequence.
  if (!rngSeeded_) {
    // xorshift32 needs a non-zero state; spread the instance id so neighbours differ.
    uint32_t seed = randomSeed != 0 ? randomSeed : static_cast<uint32_t>(GetInstanceID()) * 2654435761u;
    // Zero would stay zero through every xorshift step, so a fixed non-zero state replaces it.
    rng_ = seed != 0 ? seed : 0x9E3779B9u;
    rngSeeded_ = true;
  }
  rng_ ^= rng_ << 13;
  rng_ ^= rng_ >> 17;
  rng_ ^= rng_ << 5;
  // Uses the low 24 bits, which a float holds exactly. Both 0 and 1 can come out, so callers that
  // index with the result must guard the upper end.
  return static_cast<float>(rng_ & 0xFFFFFFu) / static_cast<float>(0xFFFFFFu);
}

void ParticleSystem::Emit(int count) {
  // Emission stops at maxParticles: with 95 alive and a limit of 100, asking for 10 adds 5. Zero
  // and negative counts add nothing.
  int room = std::max(0, maxParticles - particleCount());
  count = std::min(count, room);
  if (count <= 0) return;
  const Vector3 origin = transform().position();
  const Quaternion rotation = transform().rotation();
  const float cone = Mathf::Clamp(shapeAngle, 0.f, 180.f) * Mathf::Deg2Rad;
  // Grown by halves at least: a stream of small emissions reallocates rarely.
  const size_t needed = particles_.size() + static_cast<size_t>(count);
  if (needed > particles_.capacity()) particles_.reserve(std::max(needed, particles_.capacity() * 3 / 2));
  for (int i = 0; i < count; ++i) {
    // The order of the draws in this loop is part of the result: adding or swapping one changes
    // what a given seed looks like.
    float tilt = cone * NextUnit();
    float around = kTwoPi * NextUnit();
    Vector3 direction(std::sin(tilt) * std::cos(around), std::sin(tilt) * std::sin(around), std::cos(tilt));
    // The square root spreads points evenly over the disc's area: a draw of 0.25 lands at half the
    // radius, the circle that holds a quarter of the area. Without it they would crowd at the
    // centre.
    float r = shapeRadius * std::sqrt(NextUnit());
    float at = kTwoPi * NextUnit();
    Particle p;
    // Position and velocity are stored in world space, so moving the emitter later does not drag
    // along particles already out.
    p.position = origin + rotation * Vector3(r * std::cos(at), r * std::sin(at), 0.f);
    p.velocity = rotation * direction * startSpeed;
    if (randomColors.empty()) {
      p.color = startColor;
    } else {
      // With three colours a draw of 0.5 gives 1.5 and picks index 1; a draw of exactly 1 gives 3,
      // which the min below brings back to 2.
      size_t pick = static_cast<size_t>(NextUnit() * static_cast<float>(randomColors.size()));
      p.color = randomColors[std::min(pick, randomColors.size() - 1)];
    }
    p.size = startSize;
    p.rotation = 360.f * NextUnit();
    // Maps 0..1 to -1..1, so particles spin either way; a draw of 0.25 gives half the speed
    // backwards.
    p.angularVelocity = startRotationSpeed * (2.f * NextUnit() - 1.f);
    p.startLifetime = startLifetime;
    p.remainingLifetime = startLifetime;
    particles_.push_back(p);
  }
}

// ---- simulation ---------------------------------------------------------------------------------

void ParticleSystem::Simulate(float deltaTime) {
  // Written as a negation so that NaN is turned away together with zero and negative steps.
  if (!(deltaTime > 0.f)) return;

  const Vector3 gravity(0.f, kGravity * gravityModifier, 0.f);
  // Survivors are packed to the front in their old order. The write index cannot pass the one
  // being read, so no unread particle is overwritten.
  size_t kept = 0;
  for (Particle& p : particles_) {
    p.remainingLifetime -= deltaTime;
    if (p.remainingLifetime <= 0.f) continue;
    // Velocity changes before position, so the move already uses the new speed.
    p.velocity += gravity * deltaTime;
    p.position += p.velocity * deltaTime;
    p.rotation += p.angularVelocity * deltaTime;
    particles_[kept++] = p;
  }
  particles_.resize(kept);

  float remaining = deltaTime;
  // The step is split at cycle ends. With duration 1, time 0.75 and a looping step of 0.5, the
  // first 0.25 ends the cycle, StartCycle resets the clock and fires the burst, and the other 0.25
  // counts towards the new cycle. This runs after the ageing above, so new particles begin with
  // their full lifetime.
  while (emitting_ && remaining > 0.f) {
    float step = std::min(remaining, std::max(0.f, duration - playbackTime_));
    emitAccumulator_ += std::max(0.f, rateOverTime) * step;
    // Whole particles are emitted and the fraction carried over. At 30 per second and 0.016 s
    // steps the sum goes 0.48, 0.96, 1.44: one particle leaves on the third step and 0.44 remains.
    if (emitAccumulator_ >= 1.f) {
      float whole = std::floor(emitAccumulator_);
      emitAccumulator_ -= whole;
      // Compared as floats first, since a huge count would not fit the conversion to int.
      Emit(whole >= static_cast<float>(maxParticles) ? maxParticles : static_cast<int>(whole));
    }
    playbackTime_ += step;
    remaining -= step;
    if (playbackTime_ >= duration) {
      // A duration of 0 must not loop: each pass would take a zero step and the loop would not
      // end.
      if (looping && duration > 0.f)
        StartCycle();
      else
        emitting_ = false;
    }
  }
  if (playing_ && !emitting_ && particles_.empty()) playing_ = false;
}

// Starts this system alone, leaving its children to their own setting.
void ParticleSystem::OnEnable() {
  if (playOnAwake) Play(false);
}

void ParticleSystem::Update() {
  Simulate(Time::deltaTime());
}

void ParticleSystem::CopySettingsFrom(const ParticleSystem& o) {
  // The settings are exactly the registered fields, so copies made here and by Instantiate agree.
  const TypeInfo& type = RegisteredType();
  const CopyMap nothingRemapped;
  CopyContext ctx(nothingRemapped);
  // Only registered fields are copied, so the target keeps its own living particles, clock and
  // random state.
  for (const FieldInfo& f : type.fields) f.copy(this, &o, ctx);
}

// ---- copies -------------------------------------------------------------------------------------

const TypeInfo& ParticleSystem::RegisteredType() {
  // Effects are copied through the registry; registering here keeps them copyable even where the
  // engine's registration has not run (registering again changes nothing).
  static const TypeInfo& type = []() -> const TypeInfo& {
    Register(Types());
    const TypeInfo* found = Types().Find<ParticleSystem>();
    if (!found) throw std::logic_error("ParticleSystem cannot be registered: its name is taken");
    return *found;
  }();
  return type;
}

ParticleSystem& InstantiateEffect(const ParticleSystem& original, Vector3 position, Quaternion rotation,
                                  Transform* parent) {
  // Called for its side effect: the type must be registered before Instantiate copies through the
  // registry.
  ParticleSystem::RegisteredType();
  return Instantiate(original, position, rotation, parent);
}

ParticleSystem& InstantiateEffect(const ParticleSystem& original, Transform* parent) {
  ParticleSystem::RegisteredType();
  return Instantiate(original, parent);
}

// ---- registration ---------------------------------------------------------------------------------

void ParticleSystem::Register(TypeRegistry& types) {
  // A setting left out of this list is skipped by CopySettingsFrom. Play, Stop and Clear are
  // wrapped in lambdas because a member pointer does not carry default arguments.
  types.Type<ParticleSystem>("ParticleSystem")
      .Field("duration", &ParticleSystem::duration)
      .Field("looping", &ParticleSystem::looping)
      .Field("playOnAwake", &ParticleSystem::playOnAwake)
      .Field("startLifetime", &ParticleSystem::startLifetime)
      .Field("startSpeed", &ParticleSystem::startSpeed)
      .Field("startSize", &ParticleSystem::startSize)
      .Field("startColor", &ParticleSystem::startColor)
      .Field("randomColors", &ParticleSystem::randomColors)
      .Field("startRotationSpeed", &ParticleSystem::startRotationSpeed)
      .Field("gravityModifier", &ParticleSystem::gravityModifier)
      .Field("rateOverTime", &ParticleSystem::rateOverTime)
      .Field("burstCount", &ParticleSystem::burstCount)
      .Field("maxParticles", &ParticleSystem::maxParticles)
      .Field("shapeAngle", &ParticleSystem::shapeAngle)
      .Field("shapeRadius", &ParticleSystem::shapeRadius)
      .Field("randomSeed", &ParticleSystem::randomSeed)
      .Operation("Play", [](ParticleSystem& ps) { ps.Play(); })
      .Operation("Stop", [](ParticleSystem& ps) { ps.Stop(); })
      .Operation("Clear", [](ParticleSystem& ps) { ps.Clear(); })
      .Operation("Emit", &ParticleSystem::Emit);
}

}  // namespace engine
