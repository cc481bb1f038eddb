#pragma once
// A developer's view of where the heap is used inside measured frames: while armed, every
// allocation the malloc-level counter sees (app/AllocationCount.h) inside a frame of the given
// profile, the harness's phase left out, has its call stack recorded; Print groups them by stack,
// most frequent first, with the frames and phases they came in, names and source lines resolved
// by addr2line. `beltway --bench` arms it when BELTWAY_TRACE_ALLOCS is set (README, Performance).
//
// Recording allocates nothing: stacks go into a fixed table (kMaxStacks distinct stacks; more are
// counted as untraced). Off (not armed) it costs the counter nothing but its hook test. One trace
// at a time in a process; armed and disarmed on the main thread. Allocations of other threads
// while armed are recorded too, as phase "thread".

#include <cstdint>
#include <cstdio>
#include <string>

#include "engine/scene/FrameProfile.h"

namespace beltway {

class AllocationTrace {
 public:
  static constexpr int kDepth = 24;
  static constexpr int kMaxStacks = 2048;

  // False where allocations are not counted (a sanitizer's or the browser's malloc): then Arm does
  // nothing and Print says so.
  static bool Available();

  // Records from now on, inside `profile`'s frames (the harness's phase and `skipped` left out);
  // the frame number shown (1 = the first) is moved on by NextFrame.
  void Arm(const engine::FrameProfile& profile, engine::FramePhase skipped = engine::FramePhase::Harness);
  void NextFrame();
  void Disarm();

  // The recorded stacks to `out` under `title`, then forgets them. Not while armed.
  void Print(std::FILE* out, const std::string& title);

  uint64_t recorded() const;
};

}  // namespace beltway
