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
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Object.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Routine.h"

namespace engine {

class SceneObject;
class Transform;
class Collider;
struct Collision;

// Kinds of component the engine keeps a live list of (Engine::LiveComponents): the ones the render
// layer reads every frame, so it never scans the scene. A component's kind is set by its class's
// constructor; most have none.
enum class LiveKind : uint8_t { None, MeshRenderer, SkinnedMeshRenderer, ParticleSystem, Camera, Light };
inline constexpr int kLiveKindCount = 6;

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
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  virtual void OnTriggerExit(Collider& /*other*/) {}
  virtual void OnCollisionEnter(const Collision& /*collision*/) {}
  virtual void OnCollisionExit(const Collision& /*collision*/) {}

  // Whether SetEnabled has any effect (Transform answers false).
  virtual bool CanBeDisabled() const { return true; }

 protected:
  // Called by the constructor of a kind the engine lists (LiveKind).
  void SetLiveKind(LiveKind kind) { liveKind_ = kind; }

 private:
  friend class SceneObject;
  friend class Engine;
  friend class RoutineScheduler;

  enum Hook : uint8_t { kFixedUpdate, kUpdate, kLateUpdate, kOnGui, kHookCount };

  SceneObject* owner_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool live_ = false;         // OnEnable has run and OnDisable not yet
  bool startQueued_ = false;
  bool destroying_ = false;
  uint8_t missingHooks_ = 0;  // bit per Hook: the base version ran, so it is not overridden
  int32_t hookIndex_[kHookCount] = {-1, -1, -1, -1};
  uint32_t routineHead_ = detail::kNoSlot;
  LiveKind liveKind_ = LiveKind::None;
  uint32_t liveSlot_ = 0;  // its place in the engine's live list of its kind, while live
};

}  // namespace engine

#include "engine/scene/SceneObject.h"
