#include "engine/scene/Routine.h"

#include <array>
#include <cstdlib>
#include <exception>
#include <new>

#include "engine/core/Log.h"
#include "engine/scene/Component.h"
#include "engine/scene/Engine.h"
#include "engine/scene/RoutineScheduler.h"

namespace engine {

// ---- Frame pool -------------------------------------------------------------------------------
// Coroutine frames are small and short-lived; size classes of 64 bytes up to 2 KiB, each with a
// free list per thread. Larger frames use the general allocator.

namespace detail {
namespace {
constexpr std::size_t kClassSize = 64;
constexpr std::size_t kClasses = 32;

struct FreeNode {
  FreeNode* next;
};

struct FramePool {
  std::array<FreeNode*, kClasses> heads{};
  ~FramePool() {
    for (FreeNode*& head : heads) {
      while (head) {
        FreeNode* next = head->next;
        ::operator delete(static_cast<void*>(head));
        head = next;
      }
    }
  }
};

thread_local FramePool t_pool;

std::size_t ClassOf(std::size_t size) { return (size + kClassSize - 1) / kClassSize - 1; }
}  // namespace

void* AllocateRoutineFrame(std::size_t size) {
  std::size_t c = ClassOf(size);
  if (c >= kClasses) return ::operator new(size);
  if (FreeNode* node = t_pool.heads[c]) {
    t_pool.heads[c] = node->next;
    return node;
  }
  return ::operator new((c + 1) * kClassSize);
}

void FreeRoutineFrame(void* frame, std::size_t size) noexcept {
  std::size_t c = ClassOf(size);
  if (c >= kClasses) {
    ::operator delete(frame);
    return;
  }
  auto* node = static_cast<FreeNode*>(frame);
  node->next = t_pool.heads[c];
  t_pool.heads[c] = node;
}
}  // namespace detail

void Routine::promise_type::unhandled_exception() noexcept {
  try {
    throw;
  } catch (const std::exception& e) {
    Log::Error(std::string("A routine failed and was stopped: ") + e.what());
  } catch (...) {
    Log::Error("A routine failed and was stopped");
  }
}

// ---- Awaiters -----------------------------------------------------------------------------------

namespace {
RoutineScheduler& Scheduler() { return Engine::Current().routines(); }
}  // namespace

bool RoutineHandle::running() const { return Engine::HasCurrent() && Scheduler().IsRunning(*this); }

void RoutineHandle::await_suspend(std::coroutine_handle<Routine::promise_type> waiter) const {
  Scheduler().WaitRoutine(waiter.promise().slot, *this);
}

void NextFrame::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
  Scheduler().WaitFrame(h.promise().slot);
}

void WaitForSeconds::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
  Scheduler().WaitSeconds(h.promise().slot, Engine::Current().clock().time + static_cast<double>(seconds));
}

void WaitForFixedUpdate::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
  Scheduler().WaitFixedStep(h.promise().slot);
}

void WaitList::Awaiter::await_suspend(std::coroutine_handle<Routine::promise_type> h) const {
  Scheduler().WaitOn(h.promise().slot, *list);
}

void WaitList::ResumeAll() {
  if (empty()) return;
  Scheduler().ResumeList(*this);
}

WaitList::~WaitList() {
  if (!empty() && Engine::HasCurrent()) Scheduler().OrphanList(*this);
}

// ---- Scheduler ----------------------------------------------------------------------------------

RoutineScheduler::RoutineScheduler() {
  records_.reserve(256);
  delayed_.reserve(256);
  stepped_.reserve(64);
  steppedSwap_.reserve(64);
}

RoutineScheduler::~RoutineScheduler() { StopEverything(); }

uint32_t& RoutineScheduler::OwnerHead(Component& owner) { return owner.routineHead_; }

RoutineHandle RoutineScheduler::Start(Component& owner, Routine routine, std::string_view name) {
  if (!routine) return {};
  uint32_t slot;
  if (!free_.empty()) {
    slot = free_.back();
    free_.pop_back();
  } else {
    slot = static_cast<uint32_t>(records_.size());
    records_.emplace_back();
  }
  Record& r = records_[slot];
  r.handle = routine.Release();
  r.handle.promise().slot = slot;
  r.owner = &owner;
  r.name.assign(name);
  r.active = true;
  r.running = false;
  r.killRequested = false;
  r.waitingOn = nullptr;
  r.waitingOnRoutine = detail::kNoSlot;
  r.waiters = {};
  // Link at the head of the owner's list.
  uint32_t& head = OwnerHead(owner);
  r.ownerPrev = detail::kNoSlot;
  r.ownerNext = head;
  if (head != detail::kNoSlot) records_[head].ownerPrev = slot;
  head = slot;
  running_++;

  RoutineHandle handle{slot, r.generation};
  Resume(slot);  // the first step runs inside the start call
  return handle;
}

bool RoutineScheduler::IsRunning(RoutineHandle h) const {
  return h.slot < records_.size() && records_[h.slot].active && records_[h.slot].generation == h.generation &&
         !records_[h.slot].killRequested;
}

size_t RoutineScheduler::RunningCount(const Component& owner) const {
  size_t n = 0;
  for (uint32_t s = owner.routineHead_; s != detail::kNoSlot; s = records_[s].ownerNext)
    if (!records_[s].killRequested) n++;
  return n;
}

void RoutineScheduler::Resume(uint32_t slot) {
  Record& r = records_[slot];
  if (!r.active || r.running) return;
  Handle h = r.handle;
  r.running = true;
  h.resume();
  Record& after = records_[slot];  // the vector may have grown meanwhile
  after.running = false;
  if (h.done()) {
    // Finished: routines waiting for it carry on at once.
    WaitChain waiters = after.waiters;
    after.waiters = {};
    Release(slot);
    ResumeChain(waiters);
  } else if (after.killRequested) {
    Kill(slot);
  }
}

void RoutineScheduler::Stop(RoutineHandle h) {
  if (IsRunning(h)) Kill(h.slot);
}

void RoutineScheduler::StopNamed(Component& owner, std::string_view name) {
  uint32_t s = owner.routineHead_;
  while (s != detail::kNoSlot) {
    uint32_t next = records_[s].ownerNext;
    if (records_[s].name == name) Kill(s);
    s = next;
  }
}

void RoutineScheduler::StopAll(Component& owner) {
  uint32_t s = owner.routineHead_;
  while (s != detail::kNoSlot) {
    uint32_t next = records_[s].ownerNext;
    Kill(s);
    s = next;
  }
}

void RoutineScheduler::StopEverything() {
  for (uint32_t s = 0; s < records_.size(); ++s)
    if (records_[s].active) {
      records_[s].running = false;
      Kill(s);
    }
}

void RoutineScheduler::Kill(uint32_t slot) {
  Record& r = records_[slot];
  if (!r.active) return;
  if (r.running) {
    // Stopped from inside its own body (or one it started): end it once it suspends.
    r.killRequested = true;
    return;
  }
  WaitChain waiters = r.waiters;
  r.waiters = {};
  Release(slot);
  OrphanChain(waiters);
}

void RoutineScheduler::Release(uint32_t slot) {
  Unwait(slot);
  Record& r = records_[slot];
  // Unlink from the owner's list.
  if (r.ownerPrev != detail::kNoSlot)
    records_[r.ownerPrev].ownerNext = r.ownerNext;
  else if (r.owner)
    OwnerHead(*r.owner) = r.ownerNext;
  if (r.ownerNext != detail::kNoSlot) records_[r.ownerNext].ownerPrev = r.ownerPrev;
  Handle h = r.handle;
  r.handle = {};
  r.owner = nullptr;
  r.active = false;
  r.killRequested = false;
  r.generation++;
  r.name.clear();
  free_.push_back(slot);
  running_--;
  if (h) h.destroy();  // locals' destructors may use the engine; the record is already free
}

// ---- Waiting ------------------------------------------------------------------------------------

void RoutineScheduler::WaitFrame(uint32_t slot) {
  delayed_.push_back({slot, records_[slot].generation, frame_, -1.0});
}

void RoutineScheduler::WaitSeconds(uint32_t slot, double wakeTime) {
  delayed_.push_back({slot, records_[slot].generation, frame_, wakeTime});
}

void RoutineScheduler::WaitFixedStep(uint32_t slot) {
  stepped_.push_back({slot, records_[slot].generation, fixedStep_});
}

void RoutineScheduler::WaitRoutine(uint32_t slot, RoutineHandle target) {
  if (!IsRunning(target)) {
    WaitFrame(slot);  // already over: carry on in the next frame
    return;
  }
  records_[slot].waitingOnRoutine = target.slot;
  LinkWait(slot, records_[target.slot].waiters);
}

void RoutineScheduler::WaitOn(uint32_t slot, WaitList& list) {
  records_[slot].waitingOn = &list.chain_;
  LinkWait(slot, list.chain_);
}

void RoutineScheduler::LinkWait(uint32_t slot, WaitChain& chain) {
  Record& r = records_[slot];
  r.waitPrev = chain.tail;
  r.waitNext = detail::kNoSlot;
  if (chain.tail != detail::kNoSlot)
    records_[chain.tail].waitNext = slot;
  else
    chain.head = slot;
  chain.tail = slot;
}

void RoutineScheduler::UnlinkWait(uint32_t slot, WaitChain& chain) {
  Record& r = records_[slot];
  if (r.waitPrev != detail::kNoSlot)
    records_[r.waitPrev].waitNext = r.waitNext;
  else
    chain.head = r.waitNext;
  if (r.waitNext != detail::kNoSlot)
    records_[r.waitNext].waitPrev = r.waitPrev;
  else
    chain.tail = r.waitPrev;
  r.waitPrev = r.waitNext = detail::kNoSlot;
}

void RoutineScheduler::Unwait(uint32_t slot) {
  Record& r = records_[slot];
  if (r.waitingOn) {
    UnlinkWait(slot, *r.waitingOn);
    r.waitingOn = nullptr;
  } else if (r.waitingOnRoutine != detail::kNoSlot) {
    UnlinkWait(slot, records_[r.waitingOnRoutine].waiters);
    r.waitingOnRoutine = detail::kNoSlot;
  }
}

void RoutineScheduler::ResumeChain(WaitChain& chain) {
  // Detach every waiter first, then resume them in order: a resumed routine may wait again.
  uint32_t s = chain.head;
  chain = {};
  std::vector<uint32_t>& ready = readyScratch_;
  size_t base = ready.size();
  while (s != detail::kNoSlot) {
    Record& r = records_[s];
    uint32_t next = r.waitNext;
    r.waitPrev = r.waitNext = detail::kNoSlot;
    r.waitingOn = nullptr;
    r.waitingOnRoutine = detail::kNoSlot;
    ready.push_back(s);
    ready.push_back(r.generation);
    s = next;
  }
  for (size_t i = base; i < ready.size(); i += 2) {
    uint32_t slot = ready[i], gen = ready[i + 1];
    if (records_[slot].active && records_[slot].generation == gen) Resume(slot);
  }
  ready.resize(base);
}

void RoutineScheduler::ResumeList(WaitList& list) { ResumeChain(list.chain_); }

void RoutineScheduler::OrphanChain(WaitChain& chain) {
  uint32_t s = chain.head;
  chain = {};
  while (s != detail::kNoSlot) {
    Record& r = records_[s];
    uint32_t next = r.waitNext;
    r.waitPrev = r.waitNext = detail::kNoSlot;
    r.waitingOn = nullptr;
    r.waitingOnRoutine = detail::kNoSlot;
    WaitFrame(s);
    s = next;
  }
}

void RoutineScheduler::OrphanList(WaitList& list) { OrphanChain(list.chain_); }

// ---- Frame phases -------------------------------------------------------------------------------

void RoutineScheduler::ResumeAfterFixedStep(uint64_t fixedStepCount) {
  if (stepped_.empty()) return;
  steppedSwap_.swap(stepped_);  // routines that wait again land in the fresh stepped_
  for (const Stepped& e : steppedSwap_) {
    if (e.stepAwaited >= fixedStepCount) {
      stepped_.push_back(e);
      continue;
    }
    const Record& r = records_[e.slot];
    if (r.active && r.generation == e.generation) Resume(e.slot);
  }
  steppedSwap_.clear();
}

void RoutineScheduler::ResumeDelayed(uint64_t frameCount, double time) {
  // Entries appended while resuming (routines that wait again) stay for a later frame.
  const size_t n = delayed_.size();
  size_t keep = 0;
  for (size_t i = 0; i < n; ++i) {
    Delayed e = delayed_[i];
    const Record& r = records_[e.slot];
    if (!r.active || r.generation != e.generation) continue;  // stopped meanwhile
    bool due = e.frameAwaited < frameCount && (e.wakeTime < 0.0 || time + 1e-9 >= e.wakeTime);
    if (!due) {
      delayed_[keep++] = e;
      continue;
    }
    Resume(e.slot);
  }
  // Move the entries added during this pass down behind the kept ones.
  size_t added = delayed_.size() - n;
  for (size_t i = 0; i < added; ++i) delayed_[keep + i] = delayed_[n + i];
  delayed_.resize(keep + added);
}

}  // namespace engine
