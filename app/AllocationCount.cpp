// The beltway executable's heap-allocation counter for `--bench`: the benchmarks' malloc-level
// counter (bench/AllocationCounter.h), replacing the C allocation functions of the process. Left
// out where another allocator owns malloc (the address and thread sanitizers) and in the browser
// build; there BenchAllocationCounter answers nullptr and the bench reports "n/a".

#include "app/AllocationCount.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define BELTWAY_FOREIGN_MALLOC 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || defined(__EMSCRIPTEN__)
#define BELTWAY_FOREIGN_MALLOC 1
#endif

#ifndef BELTWAY_FOREIGN_MALLOC
#include "bench/AllocationCounter.h"
#endif

namespace beltway {

AllocationCounter BenchAllocationCounter() {
#ifdef BELTWAY_FOREIGN_MALLOC
  return nullptr;
#else
  return &benchsupport::Allocations;
#endif
}

bool SetAllocationHook(void (*hook)()) {
#ifdef BELTWAY_FOREIGN_MALLOC
  (void)hook;
  return false;
#else
  benchsupport::g_allocationHook.store(hook, std::memory_order_relaxed);
  return true;
#endif
}

}  // namespace beltway
