#pragma once
// The engine's routine scheduler (internal to the engine; components use Component's routine API).
//
// Records live in a slot vector with a free list; the seconds and physics-step queues hold
// (slot, generation) pairs so that an entry for a stopped routine is simply skipped. The
// next-frame queue, the one every frame walks, holds bare coroutine handles instead: a routine
// knows where its entry is (promise_type::queueIndex) and stopping it clears the entry, so the walk
// reads nothing but the entry and the frame it resumes. Each component's routines form an
// intrusive list through the records, and so does each WaitList, so stopping costs no search and
// no allocation.

#include <coroutine>
#include <cstdint>
#include <string>
#include <string_view>
#include <memory>
#include <vector>

#include "engine/scene/Routine.h"

namespace engine {

class Component;

class RoutineScheduler {
 public:
  using Handle = std::coroutine_handle<Routine::promise_type>;

  RoutineScheduler();
  ~RoutineScheduler();

  RoutineHandle Start(Component& owner, Routine routine, std::string_view name);
  void Stop(RoutineHandle handle);
  void StopNamed(Component& owner, std::string_view name);
  void StopAll(Component& owner);
  bool IsRunning(RoutineHandle handle) const;
  size_t RunningCount(const Component& owner) const;
  size_t TotalRunning() const { return running_; }

  // Queues used by the awaiters (a next-frame wait only marks the promise; see NextFrame).
  void WaitSeconds(uint32_t slot, double wakeTime);
  void WaitFixedStep(uint32_t slot);
  void WaitRoutine(uint32_t slot, RoutineHandle target);
  void WaitOn(uint32_t slot, WaitList& list);
  void ResumeList(WaitList& list);
  void OrphanList(WaitList& list);

  // Frame phases (called by the engine).
  void ResumeAfterFixedStep();
  void ResumeDelayed();

  void SetClock(uint64_t frameCount, uint64_t fixedStepCount, double time);

  // Logs the exception being handled (call from inside a catch block) against the routine's name
  // and owner, in the shape of engine/scene/Fault.h.
  void ReportFailure(uint32_t slot) const noexcept;

  // Stops every routine (engine shutdown).
  void StopEverything();

 private:
  // Read when a routine is resumed or checked by slot; kept apart from the rest.
  struct Hot {
    Handle handle;
    uint32_t generation = 0;
    bool active = false;
  };
  struct Record {
    Component* owner = nullptr;
    std::string_view name;  // interned (see Intern); empty for an unnamed routine
    uint32_t ownerPrev = detail::kNoSlot, ownerNext = detail::kNoSlot;
    // What it waits on: an external list, or another routine's waiters (by slot).
    WaitChain* waitingOn = nullptr;
    uint32_t waitingOnRoutine = detail::kNoSlot;
    uint32_t waitPrev = detail::kNoSlot, waitNext = detail::kNoSlot;
    WaitChain waiters;  // routines waiting for this one to end
  };
  struct Entry {
    uint32_t slot;
    uint32_t generation;
  };
  // A next-frame queue: an array that only grows, so a push is a store and a count.
  struct FrameQueue {
    std::unique_ptr<Handle[]> items;
    uint32_t size = 0, capacity = 0;
    uint32_t Push(Handle h) {
      if (size == capacity) [[unlikely]]
        Grow();
      items[size] = h;
      return size++;
    }
    void Grow();
  };
  struct Timed {
    uint32_t slot;
    uint32_t generation;
    uint64_t frameAwaited;
    double wakeTime;
  };

  bool Live(uint32_t slot, uint32_t generation) const {
    const Hot& h = hot_[slot];
    return h.active && h.generation == generation;
  }
  static bool StopAsked(Handle h) { return (h.promise().state & detail::kRoutineStopAsked) != 0; }
  void Resume(uint32_t slot);
  // After a resume that did not end in a plain next-frame wait: it finished, was stopped from
  // inside, or waits for something else (or, from Resume, for the next frame after all).
  void AfterResume(Handle h);
  // Adds a suspended routine to the next-frame queue being collected.
  void QueueFrame(Handle h) {
    Routine::promise_type& p = h.promise();
    p.queueIndex = frameQueues_[pendingQueue_].Push(h);
    p.state = pendingQueue_ ? detail::kRoutineQueued | detail::kRoutineQueueB : detail::kRoutineQueued;
  }
  void Unqueue(Handle h);  // clears its frame-queue entry
  void PromoteFrameWaits();
  void Kill(uint32_t slot);
  void Release(uint32_t slot);
  void Unwait(uint32_t slot);
  void LinkWait(uint32_t slot, WaitChain& chain);
  void UnlinkWait(uint32_t slot, WaitChain& chain);
  void ResumeChain(WaitChain& chain);
  void OrphanChain(WaitChain& chain);
  uint32_t& OwnerHead(Component& owner);
  // The one stored copy of `name`, made on its first start. Routine names are few (literals and
  // registered names), and the table and the first block of characters are reserved up front, so
  // starting a routine, even by a name not seen before, allocates nothing in steady play.
  std::string_view Intern(std::string_view name);
  void GrowNameTable();

  std::vector<std::string_view> nameTable_;  // open addressing, a power of two; empty: free
  size_t nameCount_ = 0;
  std::vector<std::unique_ptr<char[]>> nameBlocks_;
  size_t nameBlockUsed_ = 0, nameBlockSize_ = 0;

  std::vector<Hot> hot_;
  std::vector<Record> records_;
  std::vector<uint32_t> free_;
  // Next-frame waits: the pending queue collects the waits of the current frame; at the start of
  // the next frame it becomes the ready queue, which the routine phase empties. The two swap roles
  // by index, so a queued routine's entry stays where its promise says. An empty handle is an
  // entry whose routine was stopped.
  FrameQueue frameQueues_[2];
  int pendingQueue_ = 0;
  std::vector<Timed> timed_;
  // Physics-step waits, likewise per step.
  std::vector<Entry> stepReady_;
  std::vector<Entry> stepPending_;
  std::vector<uint32_t> readyScratch_;
  size_t running_ = 0;
  uint64_t frame_ = 0, fixedStep_ = 0;
  double time_ = 0.0;
};

}  // namespace engine
