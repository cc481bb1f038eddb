#include "engine/physics/detail/BulletMemory.h"

#include <LinearMath/btAlignedAllocator.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <span>
#include <vector>

namespace engine::detail {
namespace {

constexpr std::size_t kGrain = 16;
constexpr std::size_t kClasses = 64;  // up to 1 KiB
constexpr std::size_t kSlabBytes = 64 * 1024;
constexpr std::size_t kFirstSlabBytes = 4 * 1024;  // PrepareBulletMemory's, one per class

struct FreeNode {
  FreeNode* next;
};

struct Slab {
  std::uintptr_t begin, end;
};

struct Pool {
  std::mutex lock;
  std::array<FreeNode*, kClasses> heads{};
  std::vector<Slab> slabs;  // sorted by address
  // A block's class, read back on free: one byte per grain of each slab would cost more than the
  // slab's class, so every slab serves one class only.
  std::vector<uint8_t> slabClass;  // parallel to slabs
  std::array<std::size_t, kClasses> freeBlocks{};  // blocks on each class's free list

  // Room for kSlabRoom slabs in the lists from the start, so carving one takes a single malloc.
  static constexpr std::size_t kSlabRoom = 1024;
  Pool() {
    slabs.reserve(kSlabRoom);
    slabClass.reserve(kSlabRoom);
  }

  static std::size_t ClassOf(std::size_t size) {
    return (std::max<std::size_t>(size, 1) + kGrain - 1) / kGrain - 1;
  }

  void* Allocate(std::size_t size) {
    const std::size_t c = ClassOf(size);
    if (c >= kClasses) return std::malloc(size);
    std::lock_guard<std::mutex> guard(lock);
    if (!heads[c] && !Refill(c, kSlabBytes)) return nullptr;
    FreeNode* node = heads[c];
    heads[c] = node->next;
    --freeBlocks[c];
    return node;
  }

  void Free(void* p) {
    if (!p) return;
    const auto at = reinterpret_cast<std::uintptr_t>(p);
    std::lock_guard<std::mutex> guard(lock);
    auto it = std::upper_bound(slabs.begin(), slabs.end(), at, [](std::uintptr_t a, const Slab& s) { return a < s.begin; });
    if (it == slabs.begin() || at >= std::prev(it)->end) {
      std::free(p);  // from malloc: a large block, or one from before the pool was installed
      return;
    }
    const std::size_t c = slabClass[static_cast<std::size_t>(std::prev(it) - slabs.begin())];
    auto* node = static_cast<FreeNode*>(p);
    node->next = heads[c];
    heads[c] = node;
    ++freeBlocks[c];
  }

  // Carves a slab of `bytes` for class `c` (caller holds the lock).
  bool Refill(std::size_t c, std::size_t bytes) {
    auto* slab = static_cast<char*>(std::malloc(bytes));
    if (!slab) return false;
    const std::size_t block = (c + 1) * kGrain;
    const std::size_t count = bytes / block;
    const Slab range{reinterpret_cast<std::uintptr_t>(slab), reinterpret_cast<std::uintptr_t>(slab) + count * block};
    auto it = std::upper_bound(slabs.begin(), slabs.end(), range.begin,
                               [](std::uintptr_t a, const Slab& s) { return a < s.begin; });
    const auto index = it - slabs.begin();
    slabs.insert(it, range);
    slabClass.insert(slabClass.begin() + index, static_cast<uint8_t>(c));
    for (std::size_t i = count; i-- > 0;) {
      auto* node = reinterpret_cast<FreeNode*>(slab + i * block);
      node->next = heads[c];
      heads[c] = node;
    }
    freeBlocks[c] += count;
    return true;
  }
};

Pool& ThePool() {
  static Pool* pool = new Pool;  // never destroyed: Bullet may free blocks during static teardown
  return *pool;
}

void* BulletAllocate(std::size_t size) { return ThePool().Allocate(size); }
void BulletFree(void* p) { ThePool().Free(p); }

// Installed before main, ahead of any world, so that as few blocks as possible predate the pool.
[[maybe_unused]] const bool g_installed = [] {
  InstallBulletMemory();
  return true;
}();

}  // namespace

void PrepareBulletMemory(std::span<const BulletBlocks> needs) {
  Pool& pool = ThePool();
  std::lock_guard<std::mutex> guard(pool.lock);
  std::array<std::size_t, kClasses> wanted{};
  for (const BulletBlocks& need : needs) {
    // Bullet's aligned allocation (btAlignedAllocSetCustom's default wrapper) asks the pool for the
    // object, a pointer and up to 15 bytes of alignment slack.
    const std::size_t c = Pool::ClassOf(need.objectSize + sizeof(void*) + 15);
    if (c < kClasses) wanted[c] += need.count;
  }
  for (std::size_t c = 0; c < kClasses; ++c) {
    if (!pool.heads[c]) pool.Refill(c, kFirstSlabBytes);
    while (pool.freeBlocks[c] < wanted[c] && pool.Refill(c, kSlabBytes)) {
    }
  }
}

void InstallBulletMemory() {
  static std::once_flag once;
  std::call_once(once, [] {
    ThePool();
    btAlignedAllocSetCustom(BulletAllocate, BulletFree);
  });
}

}  // namespace engine::detail
