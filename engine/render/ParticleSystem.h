#pragma once
// ParticleSystem: a small CPU particle effect (sparks, confetti) that the window draws as
// camera-facing squares.
//
// Playback, per system:
//   Play()                 starts a cycle: playback time 0, the burst is emitted at once, then
//                          `rateOverTime` particles per second. Playing an already playing system
//                          changes nothing; playing a stopping one restarts emission and keeps the
//                          live particles.
//   a cycle ends           after `duration` seconds: a looping system starts the next cycle
//                          (with its burst); any other stops emitting, and stops playing once its
//                          last particle has died.
//   Stop(StopEmitting)     no more particles; the live ones run out their lifetime.
//   Stop(StopEmittingAndClear)  no more particles, and the live ones vanish.
// With `withChildren` (the default) Play, Stop and Clear also act on every particle system below
// this one in the hierarchy, inactive ones included.
//
//   isPlaying  Play() has been called and neither Stop() nor the natural end has come
//   isEmitting playing and within a cycle
//   isStopped  not playing and no particle alive
//
// Simulation: particles live in world space (moving the system does not drag them along) and
// advance in Update by the frame's scaled time: gravity (0, -9.81, 0) × gravityModifier, then
// velocity. Particles start at the transform's position (within `shapeRadius` across its forward),
// flying within a cone of `shapeAngle` degrees around its forward. Each system draws from its own
// random sequence, seeded from `randomSeed` (0: from the instance id), so effects never disturb
// the shared generator that play depends on. An inactive or disabled system does not advance.
// Main thread only.

#include <cstdint>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"

namespace engine {

class TypeRegistry;
struct TypeInfo;

enum class ParticleSystemStopBehavior : int {
  StopEmittingAndClear = 0,  ///< stop emitting and remove every live particle
  StopEmitting = 1,          ///< stop emitting; live particles run out their lifetime
};

struct Particle {
  Vector3 position;  ///< world space
  Vector3 velocity;  ///< world units per second
  Color color;
  float size = 1.f;               ///< world units across
  float rotation = 0.f;           ///< degrees about the view axis
  float angularVelocity = 0.f;    ///< degrees per second
  float startLifetime = 1.f;      ///< seconds
  float remainingLifetime = 1.f;  ///< seconds
};

class ParticleSystem : public Component {
 public:
  ParticleSystem() { SetLiveKind(LiveKind::ParticleSystem); }

  // ---- settings (saved) ----
  float duration = 5.f;  ///< seconds of one emission cycle
  bool looping = true;
  bool playOnAwake = true;    ///< plays (without children) each time it becomes enabled
  float startLifetime = 5.f;  ///< seconds a particle lives
  float startSpeed = 5.f;     ///< world units per second
  float startSize = 1.f;      ///< world units
  Color startColor = Color::white();
  std::vector<Color> randomColors;  ///< when not empty, each particle takes one of these instead
  float startRotationSpeed = 0.f;   ///< degrees per second; each particle spins at up to ± this
  float gravityModifier = 0.f;      ///< multiple of the engine's gravity
  float rateOverTime = 10.f;        ///< particles per second while emitting
  int burstCount = 0;               ///< particles emitted at once at the start of each cycle
  int maxParticles = 1000;          ///< emission stops while this many are alive
  float shapeAngle = 25.f;          ///< half-angle of the emission cone, degrees
  float shapeRadius = 0.f;          ///< radius of the emitting disc, world units
  uint32_t randomSeed = 0;          ///< 0: seeded from the instance id

  // ---- playback ----
  void Play(bool withChildren = true);
  void Stop(bool withChildren = true,
            ParticleSystemStopBehavior stopBehavior = ParticleSystemStopBehavior::StopEmitting);
  // Removes every live particle; playback goes on.
  void Clear(bool withChildren = true);
  // Emits `count` particles now (whether or not it is playing), as far as maxParticles allows.
  void Emit(int count);

  bool isPlaying() const { return playing_; }
  bool isEmitting() const { return emitting_; }
  bool isStopped() const { return !playing_ && particles_.empty(); }
  float time() const { return playbackTime_; }  ///< seconds into the current cycle

  // ---- simulation ----
  // Advances by `deltaTime` seconds (Update calls it with the frame's scaled time).
  void Simulate(float deltaTime);
  int particleCount() const { return static_cast<int>(particles_.size()); }
  const std::vector<Particle>& particles() const { return particles_; }

  // Copies the settings (the registered fields, not the playback state) of another system.
  void CopySettingsFrom(const ParticleSystem& other);
  // This type's registration, made on first use if the engine's has not run.
  static const TypeInfo& RegisteredType();

  void OnEnable() override;
  void Update() override;
  // Room for the particles one cycle keeps alive (its burst and what its rate emits over a
  // lifetime), up to maxParticles.
  void PrepareForPlay() override;

  // Settings as fields; Play, Stop and Clear (with children) and Emit(count) as operations.
  static void Register(TypeRegistry& types);

 private:
  std::vector<ParticleSystem*> Targets(bool withChildren);
  void StartCycle();
  float NextUnit();  // [0, 1]

  bool playing_ = false;
  bool emitting_ = false;
  float playbackTime_ = 0.f;
  float emitAccumulator_ = 0.f;
  uint32_t rng_ = 0;
  bool rngSeeded_ = false;
  std::vector<Particle> particles_;
};

// A copy of the effect's object tree, made by Instantiate (engine/data/Instantiate.h): names, tags,
// active flags, local poses and every registered component with its registered fields (the
// settings of each particle system, not its playback). The copy is made in the scene of `parent`
// (or the current scene) and wakes like a new object; the answer is the copy of `original`.
//   With a position and rotation: placed there in world space, under `parent` when one is given.
//   Without: under `parent` with the original's local pose, or, with no parent, at the original's
//   world pose.
ParticleSystem& InstantiateEffect(const ParticleSystem& original, Vector3 position, Quaternion rotation,
                                  Transform* parent = nullptr);
ParticleSystem& InstantiateEffect(const ParticleSystem& original, Transform* parent = nullptr);

}  // namespace engine
