#include "engine/scene/Routine.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <exception>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

#include "engine/core/Log.h"
#include "engine/scene/Fault.h"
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
  std::vector<void*> slabs;
  ~FramePool() {
    for (void* slab : slabs) ::operator delete(slab);
  }
};

thread_local FramePool t_pool;

std::size_t ClassOf(std::size_t size) { return (size + kClassSize - 1) / kClassSize - 1; }

// Free blocks are poisoned under the address sanitizer, so a use of a finished routine's frame is
// still caught although the memory stays in the pool.
#if defined(__SANITIZE_ADDRESS__)
void Poison(void* p, std::size_t n) { __asan_poison_memory_region(p, n); }
void Unpoison(void* p, std::size_t n) { __asan_unpoison_memory_region(p, n); }
#else
void Poison(void*, std::size_t) {}
void Unpoison(void*, std::size_t) {}
#endif

void Push(std::size_t c, void* block) {
  auto* node = static_cast<FreeNode*>(block);
  node->next = t_pool.heads[c];
  t_pool.heads[c] = node;
  Poison(block, (c + 1) * kClassSize);
}

// Frames of one size class are carved from slabs of about 16 KiB, so the frames of routines
// started together lie side by side and resuming them walks memory in order.
void Refill(std::size_t c) {
  const std::size_t block = (c + 1) * kClassSize;
  const std::size_t count = std::max<std::size_t>(8, 16384 / block);
  auto* slab = static_cast<char*>(::operator new(block * count));
  t_pool.slabs.push_back(slab);
  for (std::size_t i = count; i-- > 0;) Push(c, slab + i * block);
}
}  // namespace

void* AllocateRoutineFrame(std::size_t size) {
  std::size_t c = ClassOf(size);
  if (c >= kClasses) return ::operator new(size);
  if (!t_pool.heads[c]) Refill(c);
  FreeNode* node = t_pool.heads[c];
  Unpoison(node, (c + 1) * kClassSize);
  t_pool.heads[c] = node->next;
  return node;
}

void FreeRoutineFrame(void* frame, std::size_t size) noexcept {
  std::size_t c = ClassOf(size);
  if (c >= kClasses) {
    ::operator delete(frame);
    return;
  }
  Push(c, frame);
}
}  // namespace detail

void Routine::promise_type::unhandled_exception() noexcept {
  if (scheduler)
    scheduler->ReportFailure(slot);
  else
    LogCaughtFault("Routine", {}, nullptr, "failed and was stopped");
}

// ---- Awaiters -----------------------------------------------------------------------------------

namespace {
RoutineScheduler& Scheduler() { return Engine::Current().routines(); }
}  // namespace

bool RoutineHandle::running() const { return Engine::HasCurrent() && Scheduler().IsRunning(*this); }

void RoutineHandle::await_suspend(std::coroutine_handle<Routine::promise_type> waiter) const {
  Scheduler().WaitRoutine(waiter.promise().slot, *this);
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

namespace {
constexpr size_t kNameBlock = 4096;  // characters of routine names per block
}  // namespace

RoutineScheduler::RoutineScheduler() {
  hot_.reserve(256);
  records_.reserve(256);
  frameQueues_[0].Grow();
  frameQueues_[1].Grow();
  timed_.reserve(256);
  stepReady_.reserve(64);
  stepPending_.reserve(64);
  readyScratch_.reserve(256);
  free_.reserve(256);
  nameTable_.resize(256);
  nameBlocks_.push_back(std::make_unique<char[]>(kNameBlock));
  nameBlockSize_ = kNameBlock;
}

RoutineScheduler::~RoutineScheduler() { StopEverything(); }

uint32_t& RoutineScheduler::OwnerHead(Component& owner) { return owner.routineHead_; }

namespace {
// The waits collected so far become due: `ready` takes everything `pending` holds.
template <class Entries>
void Promote(Entries& ready, Entries& pending) {
  if (ready.empty()) {
    ready.swap(pending);
  } else {
    ready.insert(ready.end(), pending.begin(), pending.end());
    pending.clear();
  }
}
}  // namespace

void RoutineScheduler::SetClock(uint64_t frameCount, uint64_t fixedStepCount, double time) {
  if (frameCount != frame_) PromoteFrameWaits();  // due in this frame's routine phase
  if (fixedStepCount != fixedStep_) Promote(stepReady_, stepPending_);  // due after this step
  frame_ = frameCount;
  fixedStep_ = fixedStepCount;
  time_ = time;
}

void RoutineScheduler::FrameQueue::Grow() {
  const uint32_t grown = std::max<uint32_t>(256, capacity * 2);
  auto bigger = std::make_unique<Handle[]>(grown);
  std::copy(items.get(), items.get() + size, bigger.get());
  items = std::move(bigger);
  capacity = grown;
}

void RoutineScheduler::PromoteFrameWaits() {
  const int readyQueue = 1 - pendingQueue_;
  FrameQueue& ready = frameQueues_[readyQueue];
  FrameQueue& pending = frameQueues_[pendingQueue_];
  if (ready.size == 0) {
    pendingQueue_ = readyQueue;  // the entries stay where their promises say
    return;
  }
  // Left over from a frame whose routine phase did not run: the new waits queue up behind them.
  const uint8_t state = readyQueue ? detail::kRoutineQueued | detail::kRoutineQueueB : detail::kRoutineQueued;
  for (uint32_t i = 0; i < pending.size; ++i) {
    Handle h = pending.items[i];
    const uint32_t at = ready.Push(h);
    if (h) {
      h.promise().queueIndex = at;
      h.promise().state = state;
    }
  }
  pending.size = 0;
}

RoutineHandle RoutineScheduler::Start(Component& owner, Routine routine, std::string_view name) {
  if (!routine) return {};
  uint32_t slot;
  if (!free_.empty()) {
    slot = free_.back();
    free_.pop_back();
  } else {
    slot = static_cast<uint32_t>(records_.size());
    records_.emplace_back();
    hot_.emplace_back();
    free_.reserve(records_.capacity());  // so releasing a routine never grows the free list
  }
  Hot& h = hot_[slot];
  h.handle = routine.Release();
  Routine::promise_type& p = h.handle.promise();
  p.scheduler = this;
  p.slot = slot;
  p.state = 0;
  h.active = true;
  Record& r = records_[slot];
  r.owner = &owner;
  r.name = Intern(name);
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

  RoutineHandle handle{slot, h.generation};
  Resume(slot);  // the first step runs inside the start call
  return handle;
}

bool RoutineScheduler::IsRunning(RoutineHandle h) const {
  return h.slot < hot_.size() && Live(h.slot, h.generation) && !StopAsked(hot_[h.slot].handle);
}

size_t RoutineScheduler::RunningCount(const Component& owner) const {
  size_t n = 0;
  for (uint32_t s = owner.routineHead_; s != detail::kNoSlot; s = records_[s].ownerNext)
    if (!StopAsked(hot_[s].handle)) n++;
  return n;
}

void RoutineScheduler::Resume(uint32_t slot) {
  const Hot& hot = hot_[slot];
  if (!hot.active) return;
  Handle h = hot.handle;
  Routine::promise_type& p = h.promise();
  if (p.state & detail::kRoutineRunning) return;  // on the stack already
  if (p.state & detail::kRoutineQueued) Unqueue(h);  // resumed before its frame came: once only
  p.state = detail::kRoutineRunning;
  h.resume();
  AfterResume(h);
}

void RoutineScheduler::AfterResume(Handle h) {
  Routine::promise_type& p = h.promise();
  const uint8_t state = p.state;
  const uint32_t slot = p.slot;
  p.state = 0;
  if (h.done()) {
    // Finished: routines waiting for it carry on at once.
    WaitChain waiters = records_[slot].waiters;
    records_[slot].waiters = {};
    Release(slot);
    ResumeChain(waiters);
  } else if (state & detail::kRoutineStopAsked) {
    Kill(slot);
  } else if (state & detail::kRoutineWantsFrame) {
    QueueFrame(h);
  }
}

void RoutineScheduler::Unqueue(Handle h) {
  Routine::promise_type& p = h.promise();
  frameQueues_[(p.state & detail::kRoutineQueueB) ? 1 : 0].items[p.queueIndex] = {};
  p.state &= static_cast<uint8_t>(~(detail::kRoutineQueued | detail::kRoutineQueueB));
}

void RoutineScheduler::Stop(RoutineHandle h) {
  if (IsRunning(h)) Kill(h.slot);
}

namespace {
size_t NameSlot(std::string_view name, size_t mask) { return std::hash<std::string_view>{}(name) & mask; }
}  // namespace

std::string_view RoutineScheduler::Intern(std::string_view name) {
  if (name.empty()) return {};
  size_t mask = nameTable_.size() - 1;
  size_t i = NameSlot(name, mask);
  for (; !nameTable_[i].empty(); i = (i + 1) & mask)
    if (nameTable_[i] == name) return nameTable_[i];
  if (nameBlockUsed_ + name.size() > nameBlockSize_) {
    nameBlockSize_ = std::max(kNameBlock, name.size());
    nameBlocks_.push_back(std::make_unique<char[]>(nameBlockSize_));
    nameBlockUsed_ = 0;
  }
  char* chars = nameBlocks_.back().get() + nameBlockUsed_;
  std::copy(name.begin(), name.end(), chars);
  nameBlockUsed_ += name.size();
  const std::string_view stored(chars, name.size());
  nameTable_[i] = stored;
  if (++nameCount_ * 2 > nameTable_.size()) GrowNameTable();
  return stored;
}

void RoutineScheduler::GrowNameTable() {
  std::vector<std::string_view> old(nameTable_.size() * 2);
  old.swap(nameTable_);
  const size_t mask = nameTable_.size() - 1;
  for (std::string_view name : old) {
    if (name.empty()) continue;
    size_t i = NameSlot(name, mask);
    while (!nameTable_[i].empty()) i = (i + 1) & mask;
    nameTable_[i] = name;
  }
}

void RoutineScheduler::StopNamed(Component& owner, std::string_view name) {
  uint32_t s = owner.routineHead_;
  while (s != detail::kNoSlot) {
    uint32_t next = records_[s].ownerNext;
    if (records_[s].name == name) Kill(s);
    s = next;
  }
}

void RoutineScheduler::ReportFailure(uint32_t slot) const noexcept {
  const Component* owner = nullptr;
  std::string_view name;
  // A routine whose stop was asked for from inside its own body may have lost its owner already.
  if (slot < records_.size() && hot_[slot].active && !StopAsked(hot_[slot].handle)) {
    owner = records_[slot].owner;
    name = records_[slot].name;
  }
  LogCaughtFault("Routine", name, owner, "failed and was stopped");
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
  for (uint32_t s = 0; s < hot_.size(); ++s)
    if (hot_[s].active) {
      hot_[s].handle.promise().state &= static_cast<uint8_t>(~detail::kRoutineRunning);
      Kill(s);
    }
}

void RoutineScheduler::Kill(uint32_t slot) {
  Hot& h = hot_[slot];
  if (!h.active) return;
  Routine::promise_type& p = h.handle.promise();
  if (p.state & detail::kRoutineRunning) {
    // Stopped from inside its own body (or one it started): end it once it suspends.
    p.state |= detail::kRoutineStopAsked;
    return;
  }
  WaitChain waiters = records_[slot].waiters;
  records_[slot].waiters = {};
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
  r.owner = nullptr;
  r.name = {};
  Hot& hot = hot_[slot];
  Handle h = hot.handle;
  if (h.promise().state & detail::kRoutineQueued) Unqueue(h);
  hot.handle = {};
  hot.active = false;
  hot.generation++;
  free_.push_back(slot);
  running_--;
  if (h) h.destroy();  // locals' destructors may use the engine; the record is already free
}

// ---- Waiting ------------------------------------------------------------------------------------


void RoutineScheduler::WaitSeconds(uint32_t slot, double wakeTime) {
  timed_.push_back({slot, hot_[slot].generation, frame_, wakeTime});
}

void RoutineScheduler::WaitFixedStep(uint32_t slot) { stepPending_.push_back({slot, hot_[slot].generation}); }

void RoutineScheduler::WaitRoutine(uint32_t slot, RoutineHandle target) {
  if (!IsRunning(target)) {
    hot_[slot].handle.promise().state |= detail::kRoutineWantsFrame;  // already over: the next frame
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
    ready.push_back(hot_[s].generation);
    s = next;
  }
  for (size_t i = base; i < ready.size(); i += 2) {
    uint32_t slot = ready[i], gen = ready[i + 1];
    if (Live(slot, gen)) Resume(slot);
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
    Handle h = hot_[s].handle;
    if (h.promise().state & detail::kRoutineRunning)
      h.promise().state |= detail::kRoutineWantsFrame;  // its resumer queues it
    else
      QueueFrame(h);
    s = next;
  }
}

void RoutineScheduler::OrphanList(WaitList& list) { OrphanChain(list.chain_); }

// ---- Frame phases -------------------------------------------------------------------------------

void RoutineScheduler::ResumeAfterFixedStep() {
  // Routines that wait again land in stepPending_, for the next step.
  for (size_t i = 0; i < stepReady_.size(); ++i) {
    Entry e = stepReady_[i];
    if (Live(e.slot, e.generation)) Resume(e.slot);
  }
  stepReady_.clear();
}

void RoutineScheduler::ResumeDelayed() {
  // The walk reads each entry and the frame it names, nothing else: a stopped routine's entry was
  // cleared when it stopped, and the running mark and the wait the routine chose sit in its
  // promise, in the frame's first cache line. A plain next-frame wait is queued here, by the
  // walk, rather than by the awaiter inside the routine. Waits started now go to the other queue.
  const int readyQueue = 1 - pendingQueue_;
  FrameQueue& ready = frameQueues_[readyQueue];
  FrameQueue& pending = frameQueues_[pendingQueue_];
  const uint8_t queued = pendingQueue_ ? detail::kRoutineQueued | detail::kRoutineQueueB : detail::kRoutineQueued;
  const uint32_t count = ready.size;
  for (uint32_t i = 0; i < count; ++i) {
    Handle h = ready.items[i];
    if (!h) continue;  // stopped
    Routine::promise_type& p = h.promise();
    p.state = detail::kRoutineRunning;  // and no longer queued
    h.resume();
    if (p.state == (detail::kRoutineRunning | detail::kRoutineWantsFrame)) [[likely]] {
      p.queueIndex = pending.Push(h);
      p.state = queued;
    } else {
      AfterResume(h);
    }
  }
  ready.size = 0;

  if (timed_.empty()) return;
  // Entries appended while resuming (routines that wait again) stay for a later frame.
  const size_t n = timed_.size();
  size_t keep = 0;
  for (size_t i = 0; i < n; ++i) {
    Timed e = timed_[i];
    if (!Live(e.slot, e.generation)) continue;  // stopped meanwhile
    if (e.frameAwaited >= frame_ || time_ + kTimeEpsilon < e.wakeTime) {
      timed_[keep++] = e;
      continue;
    }
    Resume(e.slot);
  }
  size_t added = timed_.size() - n;
  for (size_t i = 0; i < added; ++i) timed_[keep + i] = timed_[n + i];
  timed_.resize(keep + added);
}

}  // namespace engine
