#pragma once
// Engine: the headless core that owns the current scene and runs the frame loop.
//
// One frame (Step), in order:
//   0. Start of every enabled component that has not started yet.
//   1. Input: subsystems dispatch pointer and key events.
//   2. Physics steps: scaled time advances in fixed steps of fixedDeltaTime (0.02 s); per step:
//      FixedUpdate -> subsystems' physics step (simulation, trigger and collision callbacks) ->
//      routines waiting for the physics step resume.
//   3. Start of components created or enabled since step 0, then Update.
//   4. Routines waiting for a frame or for seconds resume.
//   5. Subsystems' tween pass (tweens advance; completions; waiting routines resume; then the
//      animator poses).
//   6. LateUpdate.
//   7. OnGui, then subsystems' GUI and render passes.
//   8. End of frame: due destructions, then a pending scene load; dirty settings are written.
// Within each subsystem pass the subsystems go in the order of SubsystemRank.
// `time` is constant within a frame. Exactly one Engine is current at a time (tests make a fresh
// one per test); free functions (Time, Destroy, FindObjectOfType, Settings...) act on it.
// Main thread only.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/scene/Component.h"
#include "engine/scene/FrameProfile.h"
#include "engine/scene/RoutineScheduler.h"
#include "engine/scene/Scene.h"

namespace engine {

class Settings;
namespace detail {
struct Runtime;
}

struct EngineOptions {
  std::filesystem::path dataFolder;  ///< empty: the per-user data folder (see Application.h)
  uint32_t randomSeed = 0;           ///< seed of the shared random generator
  bool seedRandom = true;            ///< false: leave the generator as it is
  bool isEditor = false;             ///< "running inside the editor"
  bool persistSettings = true;       ///< false: stored settings live in memory only
};


// Where a subsystem stands in every pass (and every scene notification): lower ranks go first, equal
// ranks in the order they were added. This one table fixes the order, so no pass depends on which
// module happened to be used first.
enum class SubsystemRank : uint8_t {
  Input,      ///< InputState: turns the queued device events into this frame's (read by all below)
  ScreenUi,   ///< EventSystem: dispatches this frame's pointer events to the screen UI
  Gui,        ///< GuiContext: opens the immediate-mode GUI frame in the input pass, closes it last
  Physics,    ///< PhysicsWorld
  Tweens,     ///< TweenEngine: tweens write poses and alphas first ...
  Animation,  ///< AnimationSystem: ... so the animator's poses land on top of them
  Services,   ///< haptics, analytics, the asset store: no per-frame pass
  Game,       ///< the default: the game's and the tests' own subsystems
  Window,     ///< WindowSystem: renders once everything has moved
};

// A module that takes part in the frame: physics, tweens, screen UI, the window.
class Subsystem {
 public:
  virtual ~Subsystem() = default;
  // Read once, when the subsystem is added.
  virtual SubsystemRank rank() const { return SubsystemRank::Game; }
  virtual void Input() {}
  virtual void PhysicsStep(float /*dt*/) {}
  virtual void TweenPass(float /*dt*/) {}
  virtual void GuiPass() {}
  virtual void RenderPass() {}
  // Called before the objects of `scene` are freed (scene replacement and shutdown).
  virtual void SceneUnloading(Scene& /*scene*/) {}
  virtual void SceneLoaded(Scene& /*scene*/) {}
  // After a scene's objects are built and awake, before its first frame: a subsystem prepares for
  // play here (room reserved, shared data built), so the frames after the load allocate nothing.
  virtual void SceneReady(Scene& /*scene*/) {}
  // The player's pause, for an on-screen control: a subsystem that owns one (the window) answers
  // true to canPause and pauses on PauseRequested as its own pause key would.
  virtual bool canPause() const { return false; }
  virtual void PauseRequested() {}
};

class Engine {
 public:
  using SceneBuilder = std::function<void(Scene&)>;

  explicit Engine(EngineOptions options = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The engine of this thread's game (throws when there is none). Inline: every activation asks.
  static Engine& Current() {
    if (!current_) [[unlikely]]
      NoEngine();
    return *current_;
  }
  static bool HasCurrent() { return current_ != nullptr; }

  // Runs one frame of `frameTime` unscaled seconds.
  void Step(float frameTime);
  // Runs frames of `frameTime` until `seconds` of unscaled time have passed.
  void Run(float seconds, float frameTime = 1.f / 60.f);

  Scene& scene() { return *scene_; }
  const Clock& clock() const { return clock_; }
  Clock& mutableClock() { return clock_; }
  RoutineScheduler& routines() { return routines_; }
  Settings& settings() { return *settings_; }
  const EngineOptions& options() const { return options_; }
  // The profile the frames fill from now on, by phase (FrameProfile.h); nullptr (the default)
  // stops profiling. Not owned; it must outlive its installation.
  void SetFrameProfile(FrameProfile* profile) { profile_ = profile; }
  FrameProfile* frameProfile() const { return profile_; }
  const std::filesystem::path& dataFolder() const { return dataFolder_; }

  // ---- scenes ----
  // Registers a scene in build order; answers its build index.
  int RegisterScene(std::string name, SceneBuilder builder);
  int sceneCount() const { return static_cast<int>(builders_.size()); }
  // Replaces the current scene at the end of the frame. An unknown index logs an error.
  void LoadScene(int buildIndex);
  // Replaces the current scene now (start-up, tests).
  void LoadSceneNow(int buildIndex);
  // Whether the last scene load (LoadSceneNow or a pending LoadScene) ran out of memory: the
  // half-built scene was then unloaded and an empty one stands, with one error line in the log.
  bool lastLoadRanOutOfMemory() const { return lastLoadRanOutOfMemory_; }
  // Replaces the current scene now with an empty one.
  void ResetScene(std::string name = "Empty");

  // ---- the player's pause ----
  // Whether a subsystem offers a pause (none does headless); asks every one that does to pause
  // and answers whether one was there.
  bool canPause() const;
  bool RequestPause();

  // ---- objects ----
  void Destroy(Object* object, float delay = 0.f);
  void DestroyImmediate(Object* object);

  // ---- subsystems ----
  // Adds a subsystem at its place by rank (the table above). Allowed anywhere, during a pass too
  // (a module's first use from inside a callback): the new one is found by GetSubsystem at once and
  // takes part from the next pass on.
  template <class T, class... Args>
  T& AddSubsystem(Args&&... args) {
    auto s = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *s;
    Place(std::move(s));
    return ref;
  }
  template <class T>
  T* GetSubsystem() const {
    for (const auto& s : subsystems_)
      if (auto* t = dynamic_cast<T*>(s.get())) return t;
    for (const auto& s : addedDuringPass_)
      if (auto* t = dynamic_cast<T*>(s.get())) return t;
    return nullptr;
  }

  // The live components (enabled on an active object: isActiveAndEnabled) of one kind, in no
  // particular order; a component is listed from its OnEnable to its OnDisable. Reused storage:
  // steady play changes it without allocating. Read it, don't keep it across hooks.
  const std::vector<Component*>& LiveComponents(LiveKind kind) const {
    return live_[static_cast<size_t>(kind)];
  }

  // ---- lifecycle plumbing (used by SceneObject, Component and the scene loader) ----
  // Runs Awake/OnEnable for every component of the given objects that now needs it, in order.
  void Activate(const std::vector<SceneObject*>& objects);
  void Deactivate(const std::vector<SceneObject*>& objects);
  void ComponentAdded(Component& component);
  void ComponentEnabledChanged(Component& component);
  // Awake/OnEnable of every component in the subtrees of `roots` (after a load or instantiation).
  void AwakeTree(const std::vector<SceneObject*>& roots);
  // `root` has become active (or inactive) in hierarchy: sets the cached flag of its subtree (the
  // descendants whose own flag is set) and runs the hooks that are due.
  void SubtreeActivityChanged(SceneObject& root, bool active);

 private:
  static inline Engine* current_ = nullptr;
  [[noreturn]] static void NoEngine();
  struct PendingDestroy {
    Ref<Object> object;
    double dueTime;
  };

  // Subsystems added during a pass wait in addedDuringPass_ (the ranked list must not move while
  // a pass walks it) and take their places when the next outermost pass begins; a pass nested in
  // another (a scene loaded from a tween's completion step) reaches them after the ranked ones.
  template <class F>
  void ForEachSubsystem(F&& pass) {
    if (passDepth_ == 0) PlaceAddedDuringPass();
    struct Depth {
      int& depth;
      explicit Depth(int& d) : depth(d) { ++depth; }
      ~Depth() { --depth; }
    } depth(passDepth_);
    const size_t n = subsystems_.size(), added = addedDuringPass_.size();
    // Inside a scene load every pass stays charged to the load (a subsystem's SceneReady, say).
    if (profile_ && profile_->current != FramePhase::Load) [[unlikely]] {
      for (size_t i = 0; i < n + added; ++i) {
        Subsystem& s = i < n ? *subsystems_[i] : *addedDuringPass_[i - n];
        ProfileScope scope(profile_, PhaseOf(s.rank()));
        pass(s);
      }
      return;
    }
    for (size_t i = 0; i < n; ++i) pass(*subsystems_[i]);
    for (size_t i = 0; i < added; ++i) pass(*addedDuringPass_[i]);
  }
  // The phase a subsystem's passes are charged to.
  static FramePhase PhaseOf(SubsystemRank rank);
  void ReplaceScene(int buildIndex);
  void BuildScene(int buildIndex);  ///< ReplaceScene's load, which may throw std::bad_alloc
  void Place(std::unique_ptr<Subsystem> subsystem);
  void PlaceAddedDuringPass();
  void RunStarts();
  void RunHook(Component::Hook hook);
  template <Component::Hook hook>
  void RunHookOf();
  void Enliven(Component& c);   // OnEnable side
  void Deaden(Component& c, bool stopRoutines);  // OnDisable side
  void AddToHooks(Component& c);
  void AddLive(Component& c);
  void RemoveLive(Component& c);
  void RemoveFromHooks(Component& c);
  void CompactHooks(Component::Hook hook);
  void CompactHooksIfSparse(Component::Hook hook);
  // Activation and deactivation where no hook is due: flags, hook lists and the start queue only.
  static bool CallsHooks(const SceneObject& o, bool activating);
  void SetActiveQuietly(SceneObject& o, bool active);
  // The same for a plain object (SceneObject::plain_) whose change runs no hook, in one pass over
  // its components; false, having done nothing, for any other.
  static bool SetPlainActive(SceneObject& o, bool active);
  // Depth first, this object first: each object whose change runs no hook takes its new state
  // quietly, up to the first one that would run one (false; it and the rest are left as they were).
  bool SetSubtreeActiveQuietly(SceneObject& root, bool active);
  void ActivateListed(const std::vector<SceneObject*>& objects);
  void DeactivateListed(const std::vector<SceneObject*>& objects);
  // One object's hooks, the object alive on entry (the hooks may destroy it, at the frame's end).
  void ActivateOne(SceneObject& o);
  void DeactivateOne(SceneObject& o);
  void QueueStart(Component& c);
  void DestroySceneObjectNow(SceneObject& object);
  void RunTeardownHooks(SceneObject& object);
  void DestroyComponentNow(Component& component);
  void CallDestroyHooks(Component& c);
  void ProcessDestructions();
  void UnloadCurrentScene();

  EngineOptions options_;
  std::filesystem::path dataFolder_;
  Clock clock_;
  double fixedAccumulator_ = 0.0;
  RoutineScheduler routines_;
  std::unique_ptr<Settings> settings_;
  std::unique_ptr<Scene> scene_;
  std::vector<std::string> sceneNames_;
  std::vector<SceneBuilder> builders_;
  int pendingScene_ = -1;
  bool lastLoadRanOutOfMemory_ = false;
  std::vector<std::unique_ptr<Subsystem>> subsystems_;  // by rank
  std::vector<std::unique_ptr<Subsystem>> addedDuringPass_;
  int passDepth_ = 0;
  FrameProfile* profile_ = nullptr;

  std::vector<Component*> hooks_[Component::kHookCount];
  // Emptied entries (nullptr) per hook list. They are skipped where they stand and swept out only
  // once they are most of the list, so a component leaving costs O(1) and no frame sweeps a list
  // for a few holes.
  uint32_t holes_[Component::kHookCount] = {};
  std::vector<Component*> live_[kLiveKindCount];
  // The end of every scene load: each component's PrepareForPlay, then every subsystem's SceneReady.
  void PrepareScene();
  int iterating_[Component::kHookCount] = {};
  std::vector<Ref<Component>> startQueue_;
  std::vector<Ref<Component>> startSwap_;
  std::vector<PendingDestroy> destroyQueue_;
  std::vector<PendingDestroy> destroySwap_;
  Engine* previous_ = nullptr;
  // What the core's free functions read while this engine is current (core/detail/Runtime.h).
  std::unique_ptr<detail::Runtime> runtime_;
  detail::Runtime* previousRuntime_ = nullptr;
};

// ---- free functions on the current engine ----
void Destroy(Object* object, float delay = 0.f);
inline void Destroy(Object& object, float delay = 0.f) { Destroy(&object, delay); }
void DestroyImmediate(Object* object);
void LoadScene(int buildIndex);

template <class T>
T* FindObjectOfType(bool includeInactive = false) {
  return Engine::Current().scene().FindObjectOfType<T>(includeInactive);
}
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
  return Engine::Current().scene().FindObjectsOfType<T>(includeInactive);
}
// An active scene object by name (or path from a root).
SceneObject* FindSceneObject(std::string_view nameOrPath);

}  // namespace engine
