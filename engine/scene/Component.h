#pragma once
// Component: behaviour and data attached to a scene object.
//
// Hooks (all optional; override the ones you need). Frame order is in Engine.h.
//   Awake      once, the first time the object is active in hierarchy: inside AddComponent /
//              Instantiate / scene load for an active object, or at its first activation later.
//              Runs whether or not the component is enabled.
//   OnEnable   each time the component becomes enabled while its object is active in hierarchy.
//   Start      once, before the component's first Update, and only while it is enabled.
//   FixedUpdate, Update, LateUpdate, OnGui   every physics step / frame while enabled and active.
//   OnDisable  when it stops being enabled-and-active (also just before it is destroyed).
//   OnDestroy  when it is destroyed, if Awake has run.
//   OnTriggerEnter/Exit, OnCollisionEnter/Exit   physics callbacks (see the physics world).
//
// Routines started by a component belong to it: they stop when its object is deactivated or
// destroyed, or when it is destroyed (disabling the component alone does not stop them).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/scene/Object.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Routine.h"

namespace engine {

class SceneObject;
class Transform;
class Collider;
struct Collision;
namespace detail {
struct HookRecord;
}

// Kinds of component the engine keeps a live list of (Engine::LiveComponents): the ones the render
// layer and the screen UI read every frame, so they never scan the scene. A component's kind is set
// by its class's constructor; most have none.
enum class LiveKind : uint8_t { None, MeshRenderer, SkinnedMeshRenderer, ParticleSystem, Camera, Light, Canvas, Graphic };
inline constexpr int kLiveKindCount = 8;

class Component : public Object {
 public:
  Component() = default;
  ~Component() override = default;

  SceneObject& sceneObject() const { return *owner_; }
  Transform& transform() const;
  const std::string& name() const;
  const std::string& tag() const;
  bool CompareTag(std::string_view tag) const;

  // Switch the component on or off. Components that cannot be switched off ignore it.
  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  bool isActiveAndEnabled() const;

  template <class T>
  T* GetComponent() const;
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T>
  T* GetComponentInParent() const;

  // Routines. The first step runs inside the start call. Starting on an inactive object logs an
  // error and starts nothing (an empty handle).
  RoutineHandle StartRoutine(Routine routine);
  RoutineHandle StartRoutine(std::string_view name, Routine routine);
  // Starts the routine that this component's type registers under `name` (TypeRegistry.h, which
  // defines this). With no such routine it logs an error and answers an empty handle.
  RoutineHandle StartRoutine(std::string_view name);
  void StopRoutine(std::string_view name);
  void StopRoutine(RoutineHandle handle);
  void StopAllRoutines();
  size_t RunningRoutineCount() const;

  // ---- hooks ----
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate();
  virtual void Update();
  virtual void LateUpdate();
  virtual void OnGui();
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  // Once, at the end of the scene load that made the component (inactive ones too; not for one
  // made later): reserve what play will need, so that the frames allocate nothing for it.
  virtual void PrepareForPlay() {}
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  virtual void OnTriggerExit(Collider& /*other*/) {}
  virtual void OnCollisionEnter(const Collision& /*collision*/) {}
  virtual void OnCollisionExit(const Collision& /*collision*/) {}

  // Whether SetEnabled has any effect (Transform answers false).
  virtual bool CanBeDisabled() const { return true; }

  // What the physics world asks of every component on an activation walk, answered without a cast:
  // set by the Collider and RigidBody constructors.
  enum class PhysicsRole : uint8_t { None, Collider, Body };
  PhysicsRole physicsRole() const { return physicsRole_; }
  // The kind its class lists it as (None for most): also a test for that family without a cast,
  // for the walks that look at every component of a tree each frame.
  LiveKind liveKind() const { return liveKind_; }

 protected:
  PhysicsRole physicsRole_ = PhysicsRole::None;
  // Called by the constructor of a kind the engine lists (LiveKind).
  void SetLiveKind(LiveKind kind) { liveKind_ = kind; }

 private:
  friend class SceneObject;
  friend class Engine;
  friend class RoutineScheduler;

  friend struct detail::HookRecord;

  enum Hook : uint8_t { kFixedUpdate, kUpdate, kLateUpdate, kOnGui, kHookCount };
  // The lifecycle calls a type overrides, as bits of calls_.
  enum Call : uint8_t { kAwake = 1, kOnEnable = 2, kStart = 4, kOnDisable = 8, kOnDestroy = 16 };
  static constexpr uint8_t kAllFrameHooks = (1u << kHookCount) - 1;

  bool HasFrameHooks() const { return (missingHooks_ & kAllFrameHooks) != kAllFrameHooks; }

  SceneObject* owner_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool live_ = false;         // OnEnable has run and OnDisable not yet
  bool startQueued_ = false;
  bool destroying_ = false;
  // Bit per Hook: not overridden. Known from the type when it is added (detail::HookRecord);
  // for a type the engine never saw, the base version sets its bit the first time it runs.
  uint8_t missingHooks_ = 0;
  uint8_t calls_ = 0xFF;  // Call bits the type overrides; all of them while the type is unknown
  int32_t hookIndex_[kHookCount] = {-1, -1, -1, -1};
  uint32_t routineHead_ = detail::kNoSlot;
  LiveKind liveKind_ = LiveKind::None;
  uint32_t liveSlot_ = 0;  // its place in the engine's live list of its kind, while live
};

namespace detail {

// Which hooks a component type overrides, read from the type itself: `&T::Update` names the class
// that declares the Update T uses, so it is Component's exactly when no class down to T overrides
// it (an override T keeps private cannot be named here, and counts as one).
#define BELTWAY_INHERITS_HOOK(hook) \
  requires { requires std::is_same_v<decltype(&T::hook), void (Component::*)()>; }

struct HookRecord {
  template <class T>
  static void Record(Component& c) {
    static_assert(std::is_base_of_v<Component, T>);
    uint8_t missing = 0;
    if constexpr (BELTWAY_INHERITS_HOOK(FixedUpdate)) missing |= 1u << Component::kFixedUpdate;
    if constexpr (BELTWAY_INHERITS_HOOK(Update)) missing |= 1u << Component::kUpdate;
    if constexpr (BELTWAY_INHERITS_HOOK(LateUpdate)) missing |= 1u << Component::kLateUpdate;
    if constexpr (BELTWAY_INHERITS_HOOK(OnGui)) missing |= 1u << Component::kOnGui;
    uint8_t calls = 0;
    if constexpr (!BELTWAY_INHERITS_HOOK(Awake)) calls |= Component::kAwake;
    if constexpr (!BELTWAY_INHERITS_HOOK(OnEnable)) calls |= Component::kOnEnable;
    if constexpr (!BELTWAY_INHERITS_HOOK(Start)) calls |= Component::kStart;
    if constexpr (!BELTWAY_INHERITS_HOOK(OnDisable)) calls |= Component::kOnDisable;
    if constexpr (!BELTWAY_INHERITS_HOOK(OnDestroy)) calls |= Component::kOnDestroy;
    c.missingHooks_ = missing;
    c.calls_ = calls;
  }
};

#undef BELTWAY_INHERITS_HOOK

// A new T with its hooks recorded: how the engine and the type registry make components.
template <class T, class... Args>
std::unique_ptr<T> NewComponent(Args&&... args) {
  auto component = std::make_unique<T>(std::forward<Args>(args)...);
  HookRecord::Record<T>(*component);
  return component;
}

}  // namespace detail

}  // namespace engine

#include "engine/scene/SceneObject.h"
