#pragma once
// FrameProfile: where a frame's time (and, given a counter, its heap allocations) goes, by phase.
//
// The engine fills a profile only while one is installed (Engine::SetFrameProfile); without one
// every timer point is a single null-pointer test, so ordinary frames cost what they did. Phases
// are exclusive: a phase entered inside another (Bullet's step inside the physics pass, a scene
// loaded from a tween's completion) pauses the outer one, so the phases of a frame add up to the
// frame. Times are steady-clock nanoseconds; each Step starts a fresh frame record.
// Main thread only.

#include <chrono>
#include <cstdint>

namespace engine {

enum class FramePhase : uint8_t {
  Other,       ///< the frame's own bookkeeping: clock, due destructions, settings save
  Hooks,       ///< Start, FixedUpdate, Update, LateUpdate
  Physics,     ///< our physics pass: syncing poses in and out, contacts, trigger and collision callbacks
  Bullet,      ///< Bullet's own stepSimulation, inside the physics pass
  Routines,    ///< routines resuming after a physics step, a frame or seconds
  Tweens,      ///< tweens advancing, their completions and the routines waiting on them
  Animator,    ///< animator poses
  UiGui,       ///< input, screen UI events, OnGui and the immediate-mode GUI pass
  RenderData,  ///< the render pass: what is built for drawing
  Load,        ///< replacing the scene (a load from a frame's end, or LoadSceneNow)
  Harness,     ///< subsystems of rank Game: a test's or a benchmark's own (an autopilot, a hasher)
  Count
};
inline constexpr int kFramePhaseCount = static_cast<int>(FramePhase::Count);

// Stable lower-case names ("bullet", "render_data"), by FramePhase.
inline constexpr const char* kFramePhaseNames[kFramePhaseCount] = {
    "other", "hooks", "physics", "bullet", "routines", "tweens", "animator", "ui_gui", "render_data", "load", "harness"};

struct FrameProfile {
  // Reads a process-wide count of heap allocations; null: allocations are not counted.
  uint64_t (*allocationCounter)() = nullptr;

  // ---- the last frame (or, outside a frame, the last scene load) ----
  int64_t ns[kFramePhaseCount] = {};
  uint64_t allocations[kFramePhaseCount] = {};
  int64_t frameNs = 0;         ///< the whole Step
  uint64_t frameAllocations = 0;
  int64_t loadNs = 0;          ///< the last LoadSceneNow, in or out of a frame
  uint64_t loads = 0;          ///< LoadSceneNow calls since the profile was installed

  // ---- kept by the engine ----
  static int64_t Now() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
  uint64_t Allocations() const { return allocationCounter ? allocationCounter() : 0; }

  void BeginFrame() {
    inFrame = true;
    for (int i = 0; i < kFramePhaseCount; ++i) ns[i] = 0, allocations[i] = 0;
    current = FramePhase::Other;
    frameStart = since = Now();
    frameAllocationsStart = allocationsSince = Allocations();
  }
  void EndFrame() {
    Switch(FramePhase::Other);
    frameNs = since - frameStart;
    frameAllocations = allocationsSince - frameAllocationsStart;
    inFrame = false;
  }
  // Charges the time since the last switch to the current phase and makes `phase` current;
  // answers the phase it replaced.
  FramePhase Switch(FramePhase phase) {
    const int64_t now = Now();
    const uint64_t count = Allocations();
    ns[static_cast<int>(current)] += now - since;
    allocations[static_cast<int>(current)] += count - allocationsSince;
    since = now;
    allocationsSince = count;
    const FramePhase was = current;
    current = phase;
    return was;
  }

  bool inFrame = false;
  FramePhase current = FramePhase::Other;
  int64_t frameStart = 0, since = 0;
  uint64_t frameAllocationsStart = 0, allocationsSince = 0;
};

// Charges its lifetime to `phase` of `profile`: nothing at all when `profile` is null, or outside a
// frame (a scene loaded before the first Step).
class ProfileScope {
 public:
  ProfileScope(FrameProfile* profile, FramePhase phase) : profile_(profile) {
    if (profile_) [[unlikely]] {
      if (!profile_->inFrame) {
        profile_ = nullptr;
        return;
      }
      outer_ = profile_->Switch(phase);
    }
  }
  ~ProfileScope() {
    if (profile_) [[unlikely]]
      profile_->Switch(outer_);
  }
  ProfileScope(const ProfileScope&) = delete;
  ProfileScope& operator=(const ProfileScope&) = delete;

 private:
  FrameProfile* profile_;
  FramePhase outer_ = FramePhase::Other;
};

}  // namespace engine
