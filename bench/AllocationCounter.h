#pragma once
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
// The benchmarks' one heap-allocation counter. It counts at the malloc level: the C allocation
// functions (malloc, calloc, realloc, aligned_alloc, posix_memalign, memalign) of the whole
// process are replaced by wrappers over glibc's own entry points, so allocations made by shared
// libraries with malloc (Bullet's btAlignedAlloc, say) count as well as the global operator new,
// which is routed through malloc here. Include from exactly one translation unit of a benchmark
// binary: it replaces these functions there. Any thread. Frees are not counted.
// g_allocationHook, when set, is called after each counted allocation (any thread, possibly from
// inside the allocator): a developer's tracer may record the call stack; it must not recurse
// without its own guard. Unset it costs one relaxed load per allocation.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* p);
}

namespace benchsupport {
inline std::atomic<uint64_t> g_allocations{0};
inline uint64_t Allocations() { return g_allocations.load(std::memory_order_relaxed); }
inline std::atomic<void (*)()> g_allocationHook{nullptr};
inline void Count() {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void (*hook)() = g_allocationHook.load(std::memory_order_relaxed)) [[unlikely]]
    hook();
}

inline void* CountedAlloc(std::size_t size) {
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
inline void* CountedAlignedAlloc(std::size_t size, std::align_val_t align) {
  const std::size_t a = static_cast<std::size_t>(align);
  if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
  throw std::bad_alloc();
}
}  // namespace benchsupport

extern "C" {
void* malloc(std::size_t size) {
  benchsupport::Count();
  return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) {
  benchsupport::Count();
  return __libc_calloc(count, size);
}
void* realloc(void* p, std::size_t size) {
  benchsupport::Count();
  return __libc_realloc(p, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) {
  benchsupport::Count();
  return __libc_memalign(alignment, size);
}
void* memalign(std::size_t alignment, std::size_t size) {
  benchsupport::Count();
  return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
  benchsupport::Count();
  void* p = __libc_memalign(alignment, size);
  if (!p) return 12;  // ENOMEM
  *out = p;
  return 0;
}
void free(void* p) { __libc_free(p); }
}

void* operator new(std::size_t size) { return benchsupport::CountedAlloc(size); }
void* operator new[](std::size_t size) { return benchsupport::CountedAlloc(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size ? size : 1); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return std::malloc(size ? size : 1); }
void* operator new(std::size_t size, std::align_val_t align) { return benchsupport::CountedAlignedAlloc(size, align); }
void* operator new[](std::size_t size, std::align_val_t align) {
  return benchsupport::CountedAlignedAlloc(size, align);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
