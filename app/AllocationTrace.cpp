/*
 * Records where the heap is used while armed and prints the call stacks afterwards. The allocation
 * hook takes a backtrace, hashes it and counts it in a fixed open-addressing table inside one
 * process-wide State, which every AllocationTrace object shares. Arm publishes the profile and
 * installs the hook, NextFrame moves the frame number on, Disarm takes the hook out, and Print
 * sorts the table, resolves its addresses through addr2line and empties it. Arm does not clear the
 * table, so two measurements stay apart only when Print runs between them.
 */
#include "app/AllocationTrace.h"

#include <dlfcn.h>
#include <execinfo.h>
#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "app/AllocationCount.h"
#include "engine/scene/FrameProfile.h"

namespace beltway {

namespace {

using engine::FramePhase;
using engine::kFramePhaseCount;

// One past the last real phase: it has no entry in kFramePhaseNames and takes its own bit in
// Stack::phases, whose 32 bits limit kFramePhaseCount to 31.
constexpr int kThreadPhase = kFramePhaseCount;  // an allocation made off the main thread
constexpr int kSkipped = 3;  // the hook, the counter's Count, the allocation function itself

// One distinct call stack. hash, depth, pc and firstFrame are set once, when the slot is claimed;
// count, lastFrame and phases are updated at each hit.
struct Stack {
  uint64_t hash = 0;  // 0: a free slot
  uint64_t count = 0;
  uint32_t firstFrame = 0, lastFrame = 0;
  uint32_t phases = 0;  // bit per phase (kThreadPhase included)
  int depth = 0;
  void* pc[AllocationTrace::kDepth] = {};
};

// The one trace's state: the hook reaches it without an object.
struct State {
  std::array<Stack, AllocationTrace::kMaxStacks> stacks{};
  // Null while disarmed. Arm stores it with release after skipped and mainThread, and the hook
  // loads it with acquire, so a hook that sees the profile sees those two as well.
  std::atomic<const engine::FrameProfile*> profile{nullptr};
  FramePhase skipped = FramePhase::Harness;
  std::thread::id mainThread;
  std::atomic<uint32_t> frame{1};
  std::atomic<uint64_t> recorded{0}, untraced{0};
  std::mutex lock;  // a plain futex: takes no heap
};
State& TheState() {
  static State state;
  return state;
}

// Per thread, so that one thread's recording does not hide another's allocations; it also keeps a
// nested allocation from trying to take State::lock a second time.
thread_local bool t_inHook = false;

// Mixes the addresses in one by one, so the same functions in another order hash differently. A
// result of 0 becomes 1, since 0 marks a free slot.
uint64_t Hash(void* const* pc, int depth) {
  uint64_t h = 1469598103934665603ull;
  for (int i = 0; i < depth; ++i) {
    h ^= reinterpret_cast<uintptr_t>(pc[i]);
    h *= 1099511628211ull;
  }
  return h ? h : 1;
}

void OnAllocation() {
  if (t_inHook) return;  // backtrace's own first-use allocations
  State& s = TheState();
  const engine::FrameProfile* profile = s.profile.load(std::memory_order_acquire);
  if (!profile) return;
  int phase = kThreadPhase;
  if (std::this_thread::get_id() == s.mainThread) {
    // The profile's plain fields are read only after the thread check, so other threads reach the
    // table without looking at them.
    if (!profile->inFrame || profile->current == FramePhase::Harness || profile->current == s.skipped) return;
    phase = static_cast<int>(profile->current);
  }
  t_inHook = true;
  void* pc[AllocationTrace::kDepth + kSkipped];
  const int got = backtrace(pc, AllocationTrace::kDepth + kSkipped);
  // With kDepth 24 and kSkipped 3, a full backtrace of 27 entries keeps 24 starting at pc + 3; one
  // of 2 entries keeps none, and top then points just past them.
  const int depth = std::max(0, got - kSkipped);
  void* const* top = pc + (got - depth);
  const uint64_t h = Hash(top, depth);
  const uint32_t frame = s.frame.load(std::memory_order_relaxed);
  {
    std::lock_guard<std::mutex> guard(s.lock);
    size_t i = h % s.stacks.size();
    // Linear probing from the hash's home slot, wrapping at the end. Slots are never freed singly,
    // so reaching a free one proves the stack is new; a walk over the whole table without a match
    // means it is full.
    for (size_t probes = 0; probes < s.stacks.size(); ++probes, i = (i + 1) % s.stacks.size()) {
      Stack& e = s.stacks[i];
      if (e.hash == 0) {
        e.hash = h;
        e.depth = depth;
        std::copy(top, top + depth, e.pc);
        e.firstFrame = frame;
      }
      if (e.hash != h) continue;
      ++e.count;
      e.lastFrame = frame;
      e.phases |= 1u << phase;
      s.recorded.fetch_add(1, std::memory_order_relaxed);
      t_inHook = false;
      return;
    }
  }
  s.untraced.fetch_add(1, std::memory_order_relaxed);
  t_inHook = false;
}

// The running program's file (addr2line runs as another process: its /proc/self is its own).
std::string ExecutablePath() {
  char path[4096];
  // readlink writes no terminating zero, so the string is built from the returned length.
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  return n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string();
}

// `pc`'s function and source line, "name at file:line" (inlined callers after " / "), from
// addr2line over the object holding it; resolved per object in one call.
std::map<void*, std::string> Symbolize(const std::vector<void*>& pcs) {
  std::map<std::string, std::vector<std::pair<void*, uintptr_t>>> byObject;
  for (void* pc : pcs) {
    Dl_info info{};
    // A return address: the call is just before it.
    void* call = static_cast<char*>(pc) - 1;
    if (!dladdr(call, &info) || !info.dli_fname) continue;
    std::string object = info.dli_fname;
    link_map* map = nullptr;
    if (dladdr1(call, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) && map && map->l_name &&
        !*map->l_name)
      object = ExecutablePath();
    // l_addr is the object's load offset, and subtracting it gives the address addr2line expects:
    // a call at 0x555555555234 in an object loaded at 0x555555554000 becomes 0x1234.
    const uintptr_t base = map ? map->l_addr : reinterpret_cast<uintptr_t>(info.dli_fbase);
    byObject[object].push_back({pc, reinterpret_cast<uintptr_t>(call) - base});
  }
  std::map<void*, std::string> out;
  for (const auto& [object, list] : byObject) {
    std::string command = "addr2line -C -f -i -p -e '" + object + "'";
    for (const auto& [pc, offset] : list) {
      char hex[32];
      std::snprintf(hex, sizeof hex, " 0x%llx", static_cast<unsigned long long>(offset));
      command += hex;
    }
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) continue;
    // One line per address, and one more per inlined caller ("(inlined by) ...").
    std::vector<std::string> lines;
    char buffer[1024];
    std::string line;
    while (std::fgets(buffer, sizeof buffer, pipe)) {
      line += buffer;
      // fgets cuts lines longer than the buffer, so pieces are joined until the newline arrives.
      if (line.empty() || line.back() != '\n') continue;
      line.pop_back();
      lines.push_back(line);
      line.clear();
    }
    pclose(pipe);
    size_t k = 0;
    // addr2line answers in the order of its arguments, so the k-th plain line belongs to list[k].
    // A line for an inlined caller does not advance k and is appended to the address before it.
    for (const std::string& l : lines) {
      if (l.rfind(" (inlined by) ", 0) == 0) {
        if (k > 0) out[list[k - 1].first] += " / " + l.substr(14);
        continue;
      }
      if (k < list.size()) out[list[k++].first] = l;
    }
  }
  return out;
}

std::string PhaseNames(uint32_t phases) {
  std::string out;
  for (int p = 0; p <= kThreadPhase; ++p) {
    if (!(phases & (1u << p))) continue;
    if (!out.empty()) out += ",";
    out += p == kThreadPhase ? "thread" : engine::kFramePhaseNames[p];
  }
  return out;
}

}  // namespace

bool AllocationTrace::Available() {
  return BenchAllocationCounter() != nullptr;
}

void AllocationTrace::Arm(const engine::FrameProfile& profile, FramePhase skipped) {
  if (!Available()) return;
  State& s = TheState();
  s.skipped = skipped;
  {
    void* warm[4];
    // The unwinder's own first-use allocations happen here, before the hook is installed.
    backtrace(warm, 4);  // loads the unwinder now, outside any frame
  }
  s.mainThread = std::this_thread::get_id();
  s.frame.store(1, std::memory_order_relaxed);
  // The hook goes in last, when everything it reads is set.
  s.profile.store(&profile, std::memory_order_release);
  SetAllocationHook(&OnAllocation);
}

void AllocationTrace::NextFrame() {
  TheState().frame.fetch_add(1, std::memory_order_relaxed);
}

void AllocationTrace::Disarm() {
  // The reverse of Arm: the hook goes first, and the null profile turns back a call that loads it
  // later. Calling this again when already disarmed changes nothing.
  SetAllocationHook(nullptr);
  TheState().profile.store(nullptr, std::memory_order_release);
}

uint64_t AllocationTrace::recorded() const {
  return TheState().recorded.load(std::memory_order_relaxed);
}

void AllocationTrace::Print(std::FILE* out, const std::string& title) {
  if (!Available()) {
    std::fprintf(out, "%s: allocations are not counted in this build\n", title.c_str());
    return;
  }
  State& s = TheState();
  std::vector<const Stack*> used;
  for (const Stack& e : s.stacks)
    if (e.hash) used.push_back(&e);
  std::sort(used.begin(), used.end(), [](const Stack* a, const Stack* b) {
    return a->count != b->count ? a->count > b->count : a->firstFrame < b->firstFrame;
  });
  std::fprintf(out, "%s: %llu heap allocations in %zu stacks", title.c_str(),
               static_cast<unsigned long long>(s.recorded.load()), used.size());
  if (const uint64_t lost = s.untraced.load())
    std::fprintf(out, " (%llu more untraced)", static_cast<unsigned long long>(lost));
  std::fprintf(out, "\n");
  std::vector<void*> pcs;
  for (const Stack* e : used) pcs.insert(pcs.end(), e->pc, e->pc + e->depth);
  std::sort(pcs.begin(), pcs.end());
  pcs.erase(std::unique(pcs.begin(), pcs.end()), pcs.end());
  const std::map<void*, std::string> names = Symbolize(pcs);
  for (const Stack* e : used) {
    std::fprintf(out, "  %llu x, frames %u..%u, phase %s\n", static_cast<unsigned long long>(e->count),
                 e->firstFrame, e->lastFrame, PhaseNames(e->phases).c_str());
    // Down to the engine's Step: what lies below it is the harness, the same for every stack.
    for (int i = 0; i < e->depth; ++i) {
      auto it = names.find(e->pc[i]);
      const std::string& name = it != names.end() ? it->second : std::string("??");
      std::fprintf(out, "    #%-2d %s\n", i, name.c_str());
      if (name.rfind("engine::Engine::Step(", 0) == 0) break;
    }
  }
  std::fflush(out);
  s.stacks.fill(Stack{});
  s.recorded = 0;
  s.untraced = 0;
}

}  // namespace beltway
