#include "engine/scene/Engine.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <new>

#include "engine/core/Application.h"
#include "engine/core/Fault.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Settings.h"
#include "engine/core/detail/Runtime.h"
#include "engine/scene/Fault.h"
#include "engine/scene/Scratch.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

namespace {
// By Component::Hook.
constexpr const char* kHookNames[] = {"FixedUpdate", "Update", "LateUpdate", "OnGui"};
}  // namespace

void Engine::NoEngine() {
  throw std::logic_error("no engine is running");
}

Engine::Engine(EngineOptions options) : options_(std::move(options)) {
  Log::Prepare();
  previous_ = current_;
  current_ = this;
  runtime_ = std::make_unique<detail::Runtime>(detail::Runtime{&clock_, nullptr, &dataFolder_, options_.isEditor});
  previousRuntime_ = detail::InstallRuntime(runtime_.get());
  if (options_.seedRandom) Random::InitState(options_.randomSeed);
  dataFolder_ = options_.dataFolder.empty() ? Application::DefaultDataFolder() : options_.dataFolder;
  std::error_code ec;
  std::filesystem::create_directories(dataFolder_, ec);
  bool writable = !ec;
  if (ec) {
    Log::Error("The data folder " + dataFolder_.string() + " cannot be created: " + ec.message());
  } else if (!std::filesystem::is_directory(dataFolder_, ec) || ::access(dataFolder_.c_str(), W_OK | X_OK) != 0) {
    Log::Error("The data folder " + dataFolder_.string() + " cannot be written: " +
               (ec ? ec.message() : std::error_code(errno, std::generic_category()).message()));
    writable = false;
  }
  // Without a folder to write to, every save would fail: the settings live in memory instead, said
  // once here rather than as an error at every frame.
  if (!writable && options_.persistSettings)
    Log::Warning("Stored settings are kept in memory only for this run: the data folder " +
                 dataFolder_.string() + " cannot be written");
  settings_ = std::make_unique<Settings>(options_.persistSettings && writable ? dataFolder_ / "settings.json"
                                                                              : std::filesystem::path());
  runtime_->settings = settings_.get();
  for (auto& list : hooks_) list.reserve(256);
  startQueue_.reserve(256);
  startSwap_.reserve(256);
  destroyQueue_.reserve(64);
  destroySwap_.reserve(64);
  scene_ = std::make_unique<Scene>("Empty", true);
  AddSubsystem<PhysicsWorld>();
}

Engine::~Engine() {
  // Teardown never throws: it may run while an exception unwinds (memory ran out while a level was
  // built), where a second one would end the process. A step that fails (out of memory, a settings
  // file that cannot be written) is skipped, and the rest still runs.
  auto step = [](auto&& body) noexcept {
    try {
      body();
    } catch (...) {
    }
  };
  step([this] { UnloadCurrentScene(); });
  step([this] { routines_.StopEverything(); });
  step([this] { settings_->Save(); });
  step([this] { PlaceAddedDuringPass(); });
  // The last rank first: the window goes before what it draws, the input state last.
  while (!subsystems_.empty()) subsystems_.pop_back();
  current_ = previous_;
  detail::InstallRuntime(previousRuntime_);
}

bool Engine::canPause() const {
  for (const auto& s : subsystems_)
    if (s->canPause()) return true;
  for (const auto& s : addedDuringPass_)
    if (s->canPause()) return true;
  return false;
}

bool Engine::RequestPause() {
  bool asked = false;
  for (auto* list : {&subsystems_, &addedDuringPass_})
    for (const auto& s : *list)
      if (s->canPause()) {
        s->PauseRequested();
        asked = true;
      }
  return asked;
}

// Inserts before the first subsystem of a higher rank, which keeps equal ranks in the order they
// were added. With Physics, Game and Window in the list, another Game lands between Game and
// Window.
void Engine::Place(std::unique_ptr<Subsystem> subsystem) {
  if (passDepth_ > 0) {
    addedDuringPass_.push_back(std::move(subsystem));
    return;
  }
  const SubsystemRank rank = subsystem->rank();
  auto at = std::find_if(subsystems_.begin(), subsystems_.end(),
                         [rank](const std::unique_ptr<Subsystem>& s) { return s->rank() > rank; });
  subsystems_.insert(at, std::move(subsystem));
}

void Engine::PlaceAddedDuringPass() {
  if (addedDuringPass_.empty()) return;
  // Taken into a local first: if a pass were running, Place would append to addedDuringPass_, the
  // very vector this loop would otherwise be walking.
  std::vector<std::unique_ptr<Subsystem>> waiting = std::move(addedDuringPass_);
  addedDuringPass_.clear();
  for (auto& s : waiting) Place(std::move(s));
}

// ---- frame --------------------------------------------------------------------------------------

void Engine::Step(float frameTime) {
  // The local copy pairs BeginFrame and EndFrame on the same profile even when a hook calls
  // SetFrameProfile in mid-frame.
  FrameProfile* const profile = profile_;
  if (profile) [[unlikely]]
    profile->BeginFrame();
  // Written as a negated comparison so that NaN becomes 0 as well as negative values. A NaN let
  // through would stay in the running times for good.
  if (!(frameTime >= 0.f)) frameTime = 0.f;
  Clock& c = clock_;
  c.frameCount++;
  c.unscaledDeltaTime = frameTime;
  c.unscaledTime += frameTime;
  // The cap applies before the scale. With a cap of 0.1 and a timeScale of 2, a frame of 0.5 s
  // gives a deltaTime of 0.2, while the unscaled fields keep the full 0.5.
  c.deltaTime = std::min(frameTime, c.maximumDeltaTime) * c.timeScale;
  c.time += c.deltaTime;
  routines_.SetClock(c.frameCount, c.fixedStepCount, c.time);

  {
    ProfileScope scope(profile, FramePhase::Hooks);
    RunStarts();                                     // 0
  }
  ForEachSubsystem([](Subsystem& s) { s.Input(); });  // 1

  // Time left over carries to the next frame. With steps of 0.02, a deltaTime of 0.05 runs two
  // steps and leaves 0.01; another 0.05 makes 0.06 and runs three. The epsilon keeps a sum that
  // rounding left just short of a step from delaying it by a frame.
  fixedAccumulator_ += c.deltaTime;                  // 2
  while (fixedAccumulator_ + kTimeEpsilon >= c.fixedDeltaTime) {
    fixedAccumulator_ -= c.fixedDeltaTime;
    c.fixedStepCount++;
    c.fixedTime += c.fixedDeltaTime;
    // Handed over again because the step count has changed, and before FixedUpdate, so routines
    // started there see the current step.
    routines_.SetClock(c.frameCount, c.fixedStepCount, c.time);
    {
      ProfileScope scope(profile, FramePhase::Hooks);
      RunHook(Component::kFixedUpdate);
    }
    ForEachSubsystem([&](Subsystem& s) { s.PhysicsStep(c.fixedDeltaTime); });
    ProfileScope scope(profile, FramePhase::Routines);
    routines_.ResumeAfterFixedStep();
  }

  {
    ProfileScope scope(profile, FramePhase::Hooks);
    RunStarts();                                     // 3
    RunHook(Component::kUpdate);
  }
  {
    ProfileScope scope(profile, FramePhase::Routines);
    routines_.ResumeDelayed();                       // 4
  }
  ForEachSubsystem([&](Subsystem& s) { s.TweenPass(c.deltaTime); });  // 5
  {
    ProfileScope scope(profile, FramePhase::Hooks);
    RunHook(Component::kLateUpdate);                 // 6
  }
  {
    ProfileScope scope(profile, FramePhase::UiGui);
    RunHook(Component::kOnGui);                      // 7
  }
  ForEachSubsystem([](Subsystem& s) { s.GuiPass(); });
  ForEachSubsystem([](Subsystem& s) { s.RenderPass(); });

  ProcessDestructions();                             // 8
  if (pendingScene_ >= 0) {
    int index = pendingScene_;
    // Cleared before the load, so a LoadScene called by the builder or by an Awake is kept and
    // served at the end of a later frame.
    pendingScene_ = -1;
    LoadSceneNow(index);
  }
  // However many settings change during a frame, this check writes them together.
  if (settings_->dirty()) settings_->Save();
  if (profile) [[unlikely]]
    profile->EndFrame();
}

void Engine::Run(float seconds, float frameTime) {
  // Measured in unscaled time, so timeScale has no influence on the number of frames. Run(0.05,
  // 0.02) steps to 0.02, 0.04 and 0.06, overshooting rather than stopping short. frameTime must be
  // above zero, as the loop ends only when the clock advances.
  double end = clock_.unscaledTime + seconds;
  while (clock_.unscaledTime + kTimeEpsilon < end) Step(frameTime);
}

// Works in rounds: components that a Start brings to life are queued and started in the next round
// of the same call. After 64 rounds the rest stays queued for the next call, so Starts that keep
// creating components cannot hang the frame.
void Engine::RunStarts() {
  for (int guard = 0; guard < 64 && !startQueue_.empty(); ++guard) {
    // The swap lets Start append to startQueue_ while the other vector is walked, and both keep
    // their capacity.
    startSwap_.swap(startQueue_);
    for (Ref<Component>& ref : startSwap_) {
      Component* c = ref.get();
      if (!c) continue;
      // Cleared even if the component is no longer live. It is then dropped from the queue
      // unstarted, and enabling it later can queue it again.
      c->startQueued_ = false;
      if (c->live_ && !c->started_) {
        // Set before the call, so a Start that disables and re-enables its own component does not
        // get queued a second time.
        c->started_ = true;
        if (c->calls_ & Component::kStart) CallContained("Start", c, [c] { c->Start(); });
      }
    }
    startSwap_.clear();
  }
}

// Turns the runtime value into a template argument, so the choice of hook inside the loop is
// settled at compile time and not made for each component.
void Engine::RunHook(Component::Hook hook) {
  switch (hook) {
    case Component::kFixedUpdate: RunHookOf<Component::kFixedUpdate>(); break;
    case Component::kUpdate: RunHookOf<Component::kUpdate>(); break;
    case Component::kLateUpdate: RunHookOf<Component::kLateUpdate>(); break;
    case Component::kOnGui: RunHookOf<Component::kOnGui>(); break;
    default: break;
  }
}

// Runs one hook over its list while that list may change. The iterating_ count makes
// RemoveFromHooks blank entries instead of popping them and holds back compaction, so positions
// stay put; being a count, it also covers a pass started from within another.
template <Component::Hook hook>
void Engine::RunHookOf() {
  std::vector<Component*>& list = hooks_[hook];
  if (iterating_[hook] == 0) CompactHooksIfSparse(hook);
  // The length is fixed on entry: components listed during the pass land behind n and are first
  // called in the next one.
  const size_t n = list.size();
  constexpr uint8_t bit = static_cast<uint8_t>(1u << hook);
  static_assert(std::size(kHookNames) == Component::kHookCount);
  iterating_[hook]++;
  for (size_t i = 0; i < n; ++i) {
    Component* c = list[i];
    // A component is listed as soon as it is enabled, possibly before its Start has run. It is
    // passed over here until RunStarts has marked it started.
    if (!c || !c->started_) continue;
    try {
      if constexpr (hook == Component::kFixedUpdate) c->FixedUpdate();
      if constexpr (hook == Component::kUpdate) c->Update();
      if constexpr (hook == Component::kLateUpdate) c->LateUpdate();
      if constexpr (hook == Component::kOnGui) c->OnGui();
    } catch (...) {
      // Still listed where it was: alive (destroying or disabling it takes it out of the list).
      // Otherwise it may be gone, and the line names no object.
      LogCaughtFault(kHookNames[hook], {}, list[i] == c ? c : nullptr);
    }
    // The entry is compared before c is read: a component that left the list during its own hook
    // may already be freed, and the short circuit then avoids touching it.
    if (list[i] == c && (c->missingHooks_ & bit)) {
      list[i] = nullptr;  // not overridden (a type the engine did not know): never call it again
      c->hookIndex_[hook] = -1;
      holes_[hook]++;
    }
  }
  iterating_[hook]--;
  if (iterating_[hook] == 0) CompactHooksIfSparse(hook);
}

// Sweeps only when there are more than 32 holes and they exceed half of the list. With 40 holes a
// list of 100 is left alone (80 is not above 100), while a list of 70 is swept. Doubling is done
// in size_t so it cannot wrap at 32 bits where size_t is wider.
void Engine::CompactHooksIfSparse(Component::Hook hook) {
  constexpr uint32_t kFewHoles = 32;  // below this a sweep costs more than skipping them
  const uint32_t holes = holes_[hook];
  if (holes > kFewHoles && size_t{holes} * 2 > hooks_[hook].size()) CompactHooks(hook);
}

// Slides the entries forward in place and keeps their order; the write position never passes the
// read position. Each hookIndex_ has to follow, since RemoveFromHooks relies on it: A, hole, B
// becomes A at 0 and B at 1. Must not run while a pass walks the list.
void Engine::CompactHooks(Component::Hook hook) {
  std::vector<Component*>& list = hooks_[hook];
  size_t out = 0;
  for (Component* c : list) {
    if (!c) continue;
    c->hookIndex_[hook] = static_cast<int32_t>(out);
    list[out++] = c;
  }
  list.resize(out);
  holes_[hook] = 0;
}

// Keeps the rule that hooks_[h][c.hookIndex_[h]] is &c while the component is listed, and the
// index is -1 otherwise. An index already set is skipped, so repeated calls add no duplicates.
void Engine::AddToHooks(Component& c) {
  for (int h = 0; h < Component::kHookCount; ++h) {
    if ((c.missingHooks_ & (1u << h)) || c.hookIndex_[h] >= 0) continue;
    c.hookIndex_[h] = static_cast<int32_t>(hooks_[h].size());
    hooks_[h].push_back(&c);
  }
}

// Finds each entry through its stored index, with no search. A second call finds only -1 and does
// nothing, which lets the teardown code call it again after the last hooks.
[[gnu::hot]] void Engine::RemoveFromHooks(Component& c) {
  // Listed nowhere (the usual case for a component without frame hooks): every index is -1, so
  // the sign bit survives the and of all four.
  static_assert(Component::kHookCount == 4);
  // One listed hook is enough to clear the sign: -1, 5, -1 and -1 combine to 5, and the loop runs.
  if ((c.hookIndex_[0] & c.hookIndex_[1] & c.hookIndex_[2] & c.hookIndex_[3]) < 0) return;
  for (int h = 0; h < Component::kHookCount; ++h) {
    int32_t& index = c.hookIndex_[h];
    if (index < 0) continue;
    std::vector<Component*>& list = hooks_[h];
    // Copied out first because index is a reference to the component's own field, which is reset
    // next.
    const auto at = static_cast<size_t>(index);
    index = -1;
    // The last entry goes at once (a component enabled and disabled again within a frame leaves no
    // hole) unless a pass is walking the list.
    if (at + 1 == list.size() && iterating_[h] == 0) {
      list.pop_back();
    } else {
      list[at] = nullptr;
      holes_[h]++;
    }
  }
}

// ---- lifecycle ----------------------------------------------------------------------------------

void Engine::AddLive(Component& c) {
  // The slot noted here lets RemoveLive find the entry without a search. Callers leave out
  // LiveKind::None.
  std::vector<Component*>& list = live_[static_cast<size_t>(c.liveKind_)];
  c.liveSlot_ = static_cast<uint32_t>(list.size());
  list.push_back(&c);
}

// Fills the gap with the last entry, which is why the live lists have no stable order. Removing A
// from A, B, C moves C to slot 0 and leaves C, B. The moved component's liveSlot_ must be updated
// or its own removal would miss it.
void Engine::RemoveLive(Component& c) {
  std::vector<Component*>& list = live_[static_cast<size_t>(c.liveKind_)];
  // A slot can be out of date, for example after UnloadCurrentScene has emptied the lists, so it
  // counts only if it still points at this component.
  if (c.liveSlot_ >= list.size() || list[c.liveSlot_] != &c) return;
  list[c.liveSlot_] = list.back();
  list[c.liveSlot_]->liveSlot_ = c.liveSlot_;
  list.pop_back();
}

// startQueued_ allows one queue entry per component, however often it is switched off and on
// before RunStarts gets to it.
void Engine::QueueStart(Component& c) {
  if (c.started_ || c.startQueued_) return;
  // A type without Start and without frame hooks has nothing that waits for its start.
  if (!(c.calls_ & Component::kStart) && !c.HasFrameHooks()) {
    c.started_ = true;
    return;
  }
  c.startQueued_ = true;
  startQueue_.emplace_back(&c);
}

// OnEnable comes last, when the component is fully entered everywhere. If it disables its own
// component, Deaden finds live_ set and can undo all of it.
[[gnu::hot]] void Engine::Enliven(Component& c) {
  c.live_ = true;
  if (c.HasFrameHooks()) AddToHooks(c);
  if (c.liveKind_ != LiveKind::None) AddLive(c);
  if (!c.started_) QueueStart(c);
  if (c.calls_ & Component::kOnEnable) CallContained("OnEnable", &c, [&c] { c.OnEnable(); });
}

// The component is out of the lists and no longer live before OnDisable runs, so a nested call
// does not run the hook twice. Routines are stopped when the object is deactivated or something is
// destroyed, but a component that is merely disabled keeps its routines.
[[gnu::hot]] void Engine::Deaden(Component& c, bool stopRoutines) {
  if (c.live_) {
    c.live_ = false;
    RemoveFromHooks(c);
    if (c.liveKind_ != LiveKind::None) RemoveLive(c);
    if (c.calls_ & Component::kOnDisable) CallContained("OnDisable", &c, [&c] { c.OnDisable(); });
  }
  if (stopRoutines && c.routineHead_ != detail::kNoSlot) c.StopAllRoutines();
}

namespace {
// Calls visit(object) for each object still alive when its turn comes: the hooks run on the way may
// destroy later ones.
template <class Visit>
void ForEachLive(const std::vector<SceneObject*>& objects, Visit&& visit) {
  detail::Scratch<Ref<SceneObject>> scratch;
  std::vector<Ref<SceneObject>>& refs = scratch.get();
  refs.assign(objects.begin(), objects.end());
  for (Ref<SceneObject>& ref : refs)
    if (SceneObject* o = ref.get()) visit(o);
}
}  // namespace

// Whether activating (deactivating) the object runs any hook: Awake or OnEnable of a type that has
// one (OnDisable, or routines to stop, whose frames may run code). When no object of a walk has
// one, nothing can change the objects on the way, and the walk sets flags only.
bool Engine::CallsHooks(const SceneObject& o, bool activating) {
  // The object's combined mask gives a cheap no; only then are the components examined. An object
  // whose sole Awake has already run passes the mask, yet the loop finds nothing due and answers
  // false.
  if (activating) {
    if (o.destroyRequested_ || !(o.componentCalls_ & (Component::kAwake | Component::kOnEnable))) return false;
    for (const auto& p : o.components_) {
      const Component& c = *p;
      if (!c.destroying_ && ((!c.awoken_ && (c.calls_ & Component::kAwake)) ||
                             (c.enabled_ && !c.live_ && (c.calls_ & Component::kOnEnable))))
        return true;
    }
    return false;
  }
  if (!(o.componentCalls_ & Component::kOnDisable) && !o.routinesStarted_) return false;
  for (const auto& p : o.components_) {
    const Component& c = *p;
    if ((c.live_ && (c.calls_ & Component::kOnDisable)) || c.routineHead_ != detail::kNoSlot) return true;
  }
  return false;
}

// Callers must have established that no hook is due, because this marks components awake and live
// without calling anything. Frame hooks and a pending Start are still registered, as those run
// later.
void Engine::SetActiveQuietly(SceneObject& o, bool active) {
  o.activeInHierarchy_ = active;
  if (active) {
    if (o.destroyRequested_) return;
    // Worked out afresh at each activation. It stays true only if no component is being destroyed,
    // has frame hooks, belongs to a live kind or waits for a Start; SetPlainActive can then skip
    // all list work next time.
    bool plain = true;
    for (const auto& p : o.components_) {
      Component& c = *p;
      if (c.destroying_) {
        plain = false;
        continue;
      }
      c.awoken_ = true;
      if (c.enabled_ && !c.live_) {
        c.live_ = true;
        if (c.HasFrameHooks()) AddToHooks(c);
        if (c.liveKind_ != LiveKind::None) AddLive(c);
        if (!c.started_) QueueStart(c);
      }
      plain = plain && !c.HasFrameHooks() && c.liveKind_ == LiveKind::None &&
              (c.started_ || !(c.calls_ & Component::kStart));
    }
    o.plain_ = plain;
  } else {
    for (const auto& p : o.components_) {
      Component& c = *p;
      if (!c.live_) continue;
      c.live_ = false;
      RemoveFromHooks(c);  // by its indexes: a base hook may have cleared its bits while listed
      if (c.liveKind_ != LiveKind::None) RemoveLive(c);
    }
  }
}

// Every refusal comes before the first write, so after false the caller can take a slower route
// from an unchanged object. No lists are touched, since a plain object's components are in none.
[[gnu::hot]] bool Engine::SetPlainActive(SceneObject& o, bool active) {
  if (!o.plain_) return false;
  if (active) {
    if (o.destroyRequested_ || (o.componentCalls_ & (Component::kAwake | Component::kOnEnable))) return false;
    o.activeInHierarchy_ = true;
    // What SetActiveQuietly does for such components: a start that nothing waits for is made at once.
    for (const auto& p : o.components_) {
      Component& c = *p;
      if (c.enabled_) {
        c.live_ = true;
        c.started_ = true;
      }
    }
    return true;
  }
  // Once routines have been started, this route declines and the slower one checks each component
  // for routines still running.
  if ((o.componentCalls_ & Component::kOnDisable) || o.routinesStarted_) return false;
  o.activeInHierarchy_ = false;
  for (const auto& p : o.components_) p->live_ = false;
  return true;
}

// Children whose own flag is off are skipped with everything below them: they are inactive
// whatever happens above. On false the objects already walked keep their new state.
bool Engine::SetSubtreeActiveQuietly(SceneObject& root, bool active) {
  if (!SetPlainActive(root, active)) {
    if (CallsHooks(root, active)) return false;
    SetActiveQuietly(root, active);
  }
  for (Transform* child : root.transform_->children()) {
    SceneObject& o = child->sceneObject();
    if (o.activeSelf_ && !SetSubtreeActiveQuietly(o, active)) return false;
  }
  return true;
}

// Tries the cheapest route first: a lone object is handled directly, a subtree without due hooks
// in one quiet walk, and only the remainder pays for a collected list of checked references.
[[gnu::hot]] void Engine::SubtreeActivityChanged(SceneObject& root, bool active) {
  bool lone = true;
  for (const Transform* child : root.transform_->children())
    if (child->sceneObject().activeSelf_) {
      lone = false;
      break;
    }
  if (lone) {
    // A lone object (a pooled bag): nothing but its own hooks run, so it needs no list of checked
    // references to survive the others' hooks. When its types have hooks of this direction it goes
    // straight to the hook walk (which passes over those not due) instead of first looking for a
    // due one; otherwise it is done quietly.
    if (SetPlainActive(root, active)) return;
    const uint8_t calls = root.componentCalls_;
    const bool mayCall = active ? (calls & (Component::kAwake | Component::kOnEnable)) != 0
                                : (calls & Component::kOnDisable) != 0 || root.routinesStarted_;
    if (!mayCall) {
      SetActiveQuietly(root, active);
      return;
    }
    // Set before the hooks run, because ActivateOne stops at once on an object that is not active
    // in the hierarchy.
    root.activeInHierarchy_ = active;
    if (active)
      ActivateOne(root);
    else
      DeactivateOne(root);
    return;
  }
  // One walk while nothing on the way has a hook to run: a pooled crate of plain parts is done here.
  if (SetSubtreeActiveQuietly(root, active)) return;
  // The whole subtree, the objects the walk has done included: they are in their new state already
  // and have nothing left to run, so the hooks of the others run as they would have without it.
  detail::Scratch<SceneObject*> scratch;
  std::vector<SceneObject*>& changed = scratch.get();
  root.CollectActivationChange(active, changed);
  if (active)
    ActivateListed(changed);
  else
    DeactivateListed(changed);
}

// Expects activeInHierarchy_ to be set already and only brings the components into line with it.
// One object with a due hook sends the whole list down the hook route, in its given order.
void Engine::Activate(const std::vector<SceneObject*>& objects) {
  for (SceneObject* o : objects)
    if (CallsHooks(*o, true)) {
      ActivateListed(objects);
      return;
    }
  for (SceneObject* o : objects) SetActiveQuietly(*o, o->activeInHierarchy_);
}

void Engine::Deactivate(const std::vector<SceneObject*>& objects) {
  for (SceneObject* o : objects)
    if (CallsHooks(*o, false)) {
      DeactivateListed(objects);
      return;
    }
  for (SceneObject* o : objects) SetActiveQuietly(*o, o->activeInHierarchy_);
}

[[gnu::hot]] void Engine::ActivateOne(SceneObject& o) {
  if (o.hooksOnly_) {
    // Flags and OnEnable only. A hook that changes the object (its activity, its components) hands
    // the rest to the full walk, which passes over the components done.
    const size_t count = o.components_.size();
    for (size_t i = 0; i < count; ++i) {
      Component& c = *o.components_[i];
      if (!c.enabled_ || c.live_ || c.destroying_) continue;
      c.live_ = true;
      c.started_ = true;  // what its start comes to: it has no Start, or had it already
      if (!(c.calls_ & Component::kOnEnable)) continue;
      CallContained("OnEnable", &c, [&c] { c.OnEnable(); });
      if (!o.hooksOnly_ || o.components_.size() != count || !o.activeInHierarchy() || o.destroyRequested_)
        break;
    }
    if (o.hooksOnly_ && o.components_.size() == count) return;
  }
  // Components added by these hooks are handled by AddComponent itself; walk by index.
  for (size_t i = 0; i < o.components_.size(); ++i) {
    if (!o.activeInHierarchy() || o.destroyRequested_) break;
    Component& c = *o.components_[i];
    if (c.destroying_) continue;
    if (!c.awoken_) {
      c.awoken_ = true;
      if (c.calls_ & Component::kAwake) CallContained("Awake", &c, [&c] { c.Awake(); });
    }
    if (i < o.components_.size() && o.components_[i].get() == &c && c.enabled_ && !c.live_ &&
        o.activeInHierarchy())
      Enliven(c);
  }
  if (!o.activeInHierarchy() || o.destroyRequested_) return;
  bool hooksOnly = true;
  for (const auto& p : o.components_) {
    const Component& c = *p;
    if (c.destroying_ || !c.awoken_ || c.HasFrameHooks() || c.liveKind_ != LiveKind::None ||
        !(c.started_ || !(c.calls_ & Component::kStart))) {
      hooksOnly = false;
      break;
    }
  }
  o.hooksOnly_ = hooksOnly;
}

[[gnu::hot]] void Engine::DeactivateOne(SceneObject& o) {
  if (o.hooksOnly_ && !o.routinesStarted_) {
    // Flags and OnDisable only (nothing is listed, no routine to stop), as in ActivateOne.
    const size_t count = o.components_.size();
    for (size_t i = 0; i < count; ++i) {
      Component& c = *o.components_[i];
      if (!c.live_) continue;
      c.live_ = false;
      if (!(c.calls_ & Component::kOnDisable)) continue;
      CallContained("OnDisable", &c, [&c] { c.OnDisable(); });
      if (!o.hooksOnly_ || o.components_.size() != count || o.routinesStarted_) break;
    }
    if (o.hooksOnly_ && o.components_.size() == count && !o.routinesStarted_) return;
  }
  for (size_t i = 0; i < o.components_.size(); ++i) Deaden(*o.components_[i], true);
}

void Engine::ActivateListed(const std::vector<SceneObject*>& objects) {
  ForEachLive(objects, [&](SceneObject* o) { ActivateOne(*o); });
}

void Engine::DeactivateListed(const std::vector<SceneObject*>& objects) {
  ForEachLive(objects, [&](SceneObject* o) { DeactivateOne(*o); });
}

void Engine::ComponentAdded(Component& c) {
  SceneObject& o = c.sceneObject();
  // On an inactive object nothing runs yet; awoken_ stays false and Awake follows at the first
  // activation.
  if (!o.activeInHierarchy()) return;
  c.awoken_ = true;
  if (c.calls_ & Component::kAwake) CallContained("Awake", &c, [&c] { c.Awake(); });
  // All conditions are tested after Awake, which may have disabled the component, deactivated its
  // object or started its destruction.
  if (c.enabled_ && !c.live_ && o.activeInHierarchy() && !c.destroying_) Enliven(c);
}

void Engine::ComponentEnabledChanged(Component& c) {
  SceneObject& o = c.sceneObject();
  // While hooks are deferred or Awake is still to come, the changed flag is enough: the later
  // activation reads enabled_ itself.
  if (!o.scene().running() || o.scene().defersHooks() || c.destroying_ || !c.awoken_) return;
  if (c.enabled_ && !c.live_ && o.activeInHierarchy())
    Enliven(c);
  else if (!c.enabled_ && c.live_)
    Deaden(c, false);
}

void Engine::AwakeTree(const std::vector<SceneObject*>& roots) {
  detail::Scratch<SceneObject*> scratch;
  std::vector<SceneObject*>& all = scratch.get();
  for (SceneObject* root : roots) {
    if (!root || !root->activeInHierarchy()) continue;
    root->CollectActivationChange(true, all);
  }
  // The trees of all roots are gathered first, so one call decides for the whole set whether the
  // quiet route will do.
  Activate(all);
}

// ---- destruction --------------------------------------------------------------------------------

void Engine::Destroy(Object* object, float delay) {
  if (!object) return;
  if (dynamic_cast<Transform*>(object)) {
    Log::Error("A Transform cannot be destroyed on its own; destroy its object instead");
    return;
  }
  if (!dynamic_cast<SceneObject*>(object) && !dynamic_cast<Component*>(object)) {
    Log::Error("Only scene objects and components can be destroyed");
    return;
  }
  // Only an object due at the end of this frame is marked; one with a delay stays unmarked while
  // it waits.
  if (delay <= 0.f) object->destroyQueued_ = true;
  // Due times are in scaled time, so a timeScale of 0 holds back delayed destructions. At time 10
  // a delay of 2 is due at 12, and a negative delay counts as 0.
  destroyQueue_.push_back({Ref<Object>(object), clock_.time + std::max(0.f, delay)});
}

void Engine::DestroyImmediate(Object* object) {
  if (!object) return;
  if (auto* o = dynamic_cast<SceneObject*>(object))
    DestroySceneObjectNow(*o);
  else if (auto* c = dynamic_cast<Component*>(object)) {
    if (dynamic_cast<Transform*>(c))
      Log::Error("A Transform cannot be destroyed on its own; destroy its object instead");
    else
      DestroyComponentNow(*c);
  }
}

// Works in rounds so that objects destroyed by an OnDestroy go in the same frame, up to 16 rounds;
// what remains waits for the next frame.
void Engine::ProcessDestructions() {
  for (int guard = 0; guard < 16 && !destroyQueue_.empty(); ++guard) {
    destroySwap_.swap(destroyQueue_);
    bool any = false;
    for (PendingDestroy& p : destroySwap_) {
      Object* o = p.object.get();
      if (!o) continue;
      if (p.dueTime > clock_.time + kTimeEpsilon) {
        // Entries not yet due go back into the queue, which therefore may never run empty. The any
        // flag ends the loop once a round has destroyed nothing.
        destroyQueue_.push_back(p);
        continue;
      }
      any = true;
      DestroyImmediate(o);
    }
    destroySwap_.clear();
    if (!any) break;
  }
}

void Engine::CallDestroyHooks(Component& c) {
  if (c.destroying_) return;
  c.destroying_ = true;
  c.owner_->plain_ = false;
  c.owner_->hooksOnly_ = false;
  if (c.awoken_ && (c.calls_ & Component::kOnDestroy)) CallContained("OnDestroy", &c, [&c] { c.OnDestroy(); });
}

// OnDisable runs before OnDestroy, and a component that never awoke gets no OnDestroy.
void Engine::DestroyComponentNow(Component& c) {
  if (c.destroying_) return;
  SceneObject& o = c.sceneObject();
  Deaden(c, true);
  CallDestroyHooks(c);
  // Repeated after the hooks, which may have started new routines. Nothing may still refer to the
  // component once the erase below frees it.
  c.StopAllRoutines();
  RemoveFromHooks(c);
  auto& list = o.components_;
  // Looked up only now, since the hooks above may have added or removed other components and
  // shifted the list.
  auto it = std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &c; });
  if (it != list.end()) list.erase(it);
}

void Engine::DestroySceneObjectNow(SceneObject& object) {
  // Stops a second teardown when a hook destroys an object that is already on its way out, itself
  // or a parent's child.
  if (object.destroyRequested_) return;
  RunTeardownHooks(object);
  object.scene().Free(object);
}

// Goes over the subtree in separate passes: all OnDisable calls, then all OnDestroy calls, then a
// last cleanup of routines and hook entries. No object is freed here, so an OnDestroy can still
// reach the others.
void Engine::RunTeardownHooks(SceneObject& object) {
  detail::Scratch<SceneObject*> scratch;
  std::vector<SceneObject*>& subtree = scratch.get();
  auto collect = [&](auto& self, SceneObject& o) -> void {
    // The whole subtree is marked before the first hook, which keeps a nested destroy of any part
    // of it from starting its own teardown.
    o.destroyRequested_ = true;
    subtree.push_back(&o);
    for (Transform* child : o.transform().children()) self(self, child->sceneObject());
  };
  collect(collect, object);
  for (SceneObject* o : subtree)
    for (size_t i = 0; i < o->components_.size(); ++i) Deaden(*o->components_[i], true);
  for (SceneObject* o : subtree)
    for (size_t i = 0; i < o->components_.size(); ++i) CallDestroyHooks(*o->components_[i]);
  for (SceneObject* o : subtree)
    for (auto& c : o->components_) {
      c->StopAllRoutines();
      RemoveFromHooks(*c);
    }
}

// ---- scenes -------------------------------------------------------------------------------------

int Engine::RegisterScene(std::string name, SceneBuilder builder) {
  // Names and builders are parallel vectors sharing one index, the build index: the first scene
  // registered gets 0. They must grow together.
  sceneNames_.push_back(std::move(name));
  builders_.push_back(std::move(builder));
  return static_cast<int>(builders_.size()) - 1;
}

void Engine::LoadScene(int buildIndex) {
  if (buildIndex < 0 || buildIndex >= sceneCount()) {
    Log::Error("Scene with build index " + std::to_string(buildIndex) + " is not registered");
    return;
  }
  // Only noted here, so hooks can finish the frame in the old scene. If several calls come in one
  // frame, the last one wins.
  pendingScene_ = buildIndex;
}

void Engine::UnloadCurrentScene() {
  if (!scene_) return;
  // Every object's teardown hooks run first, root by root (each may still reach the others);
  // then the whole scene is freed at once.
  for (size_t i = 0; i < scene_->roots_.size(); ++i) {
    SceneObject& root = scene_->roots_[i]->sceneObject();
    if (!root.destroyRequested_) RunTeardownHooks(root);
  }
  // Emptied after the teardown hooks, which still use the lists, and before the objects are freed,
  // since these are raw pointers.
  for (auto& list : hooks_) list.clear();
  for (uint32_t& holes : holes_) holes = 0;
  for (auto& list : live_) list.clear();
  ForEachSubsystem([&](Subsystem& s) { s.SceneUnloading(*scene_); });
  scene_.reset();
  // A delayed destruction does not carry over into the next scene.
  destroyQueue_.clear();
  startQueue_.clear();
}

// Runs no builder and no PrepareScene, so subsystems hear SceneLoaded but not SceneReady.
void Engine::ResetScene(std::string name) {
  UnloadCurrentScene();
  scene_ = std::make_unique<Scene>(std::move(name), true);
  ForEachSubsystem([&](Subsystem& s) { s.SceneLoaded(*scene_); });
}

void Engine::LoadSceneNow(int buildIndex) {
  FrameProfile* const profile = profile_;
  if (!profile) {
    ReplaceScene(buildIndex);
    return;
  }
  const int64_t start = FrameProfile::Now();
  {
    ProfileScope scope(profile, FramePhase::Load);
    ReplaceScene(buildIndex);
  }
  // Overwritten by each load, whereas loads adds up.
  profile->loadNs = FrameProfile::Now() - start;
  profile->loads++;
}

void Engine::ReplaceScene(int buildIndex) {
  if (buildIndex < 0 || buildIndex >= sceneCount()) {
    Log::Error("Scene with build index " + std::to_string(buildIndex) + " is not registered");
    return;
  }
  lastLoadRanOutOfMemory_ = false;
  const uint64_t failuresBefore = ContainedAllocationFailures();
  bool outOfMemory = false;
  try {
    BuildScene(buildIndex);
  } catch (const std::bad_alloc&) {
    outOfMemory = true;
  }
  if (!outOfMemory && ContainedAllocationFailures() == failuresBefore) return;
  // Memory ran out while the scene was built (in a hook or a routine, contained there, or in the
  // load itself): half a scene is no scene to play. It is unloaded, which frees what it took.
  lastLoadRanOutOfMemory_ = true;
  const std::string name = sceneNames_[static_cast<size_t>(buildIndex)];
  try {
    if (scene_) scene_->SetDeferHooks(false);
    ResetScene(name);
  } catch (...) {
  }
  try {
    Log::Error("Scene '" + name + "' could not be built: out of memory; it was unloaded");
  } catch (...) {
  }
}

void Engine::BuildScene(int buildIndex) {
  UnloadCurrentScene();
  scene_ = std::make_unique<Scene>(sceneNames_[static_cast<size_t>(buildIndex)], true);
  scene_->SetBuildIndex(buildIndex);
  ForEachSubsystem([&](Subsystem& s) { s.SceneLoaded(*scene_); });
  scene_->SetDeferHooks(true);
  try {
    builders_[static_cast<size_t>(buildIndex)](*scene_);
  } catch (const std::bad_alloc&) {
    throw;  // ReplaceScene's to report
  } catch (const std::exception& e) {
    Log::Error("Scene '" + scene_->name() + "' failed to load: " + e.what());
    scene_->SetDeferHooks(false);
    ResetScene(sceneNames_[static_cast<size_t>(buildIndex)]);
    return;
  }
  scene_->SetDeferHooks(false);
  std::vector<SceneObject*> roots;
  for (Transform* t : scene_->roots()) roots.push_back(&t->sceneObject());
  AwakeTree(roots);
  PrepareScene();
}

void Engine::PrepareScene() {
  if (!scene_) return;
  // Every component of the loaded scene, inactive ones too: room in the live lists for all that
  // may come alive, and each one's own preparation.
  size_t live[kLiveKindCount] = {};
  scene_->Visit([&](SceneObject& o) {
    for (const auto& c : o.components()) {
      ++live[static_cast<size_t>(c->liveKind_)];
      CallContained("PrepareForPlay", c.get(), [&c] { c->PrepareForPlay(); });
    }
    return true;
  });
  // Counts inactive components too: with 30 of a kind and 5 of them active, room for 30 is
  // reserved, and switching on the others does not reallocate.
  for (int k = 1; k < kLiveKindCount; ++k) live_[k].reserve(live[k]);
  ForEachSubsystem([&](Subsystem& s) { s.SceneReady(*scene_); });
}

// The switch has no default, so compiler warnings can point out a new rank without a phase. Game
// falls through to Harness.
FramePhase Engine::PhaseOf(SubsystemRank rank) {
  switch (rank) {
    case SubsystemRank::Input:
    case SubsystemRank::ScreenUi:
    case SubsystemRank::Gui: return FramePhase::UiGui;
    case SubsystemRank::Physics: return FramePhase::Physics;
    case SubsystemRank::Tweens: return FramePhase::Tweens;
    case SubsystemRank::Animation: return FramePhase::Animator;
    case SubsystemRank::Window: return FramePhase::RenderData;
    case SubsystemRank::Services: return FramePhase::Other;
    case SubsystemRank::Game: break;
  }
  return FramePhase::Harness;
}

// ---- free functions -----------------------------------------------------------------------------

void Destroy(Object* object, float delay) { Engine::Current().Destroy(object, delay); }
// Goes to the current engine like its neighbours; with none running, Current() throws
// std::logic_error, even for a null object.
void DestroyImmediate(Object* object) { Engine::Current().DestroyImmediate(object); }
void LoadScene(int buildIndex) { Engine::Current().LoadScene(buildIndex); }
SceneObject* FindSceneObject(std::string_view nameOrPath) { return Engine::Current().scene().Find(nameOrPath); }

}  // namespace engine
