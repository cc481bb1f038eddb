#pragma once
// Internal to the physics layer: a few worker threads that share one loop over independent items
// with the thread that asks for it (the main thread), for the big steps of the physics world.
//
// Run hands out the items [0, count) in chunks of `grain` to every thread (the caller is worker 0,
// the others 1 .. threads - 1) and returns once all are done. Which worker takes which chunk is left
// to chance: a body that must come out the same every time records what it did by item and sorts
// afterwards. The workers sleep between runs. Called from one thread at a time (the main thread).

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

namespace engine::detail {

class PhysicsWorkers {
 public:
  // `context`, the worker's index, and the half-open range of items to do.
  using Body = void (*)(void* context, int worker, int begin, int end);

  // `threads` >= 2, the caller included.
  explicit PhysicsWorkers(int threads);
  ~PhysicsWorkers();
  PhysicsWorkers(const PhysicsWorkers&) = delete;
  PhysicsWorkers& operator=(const PhysicsWorkers&) = delete;

  int threads() const { return static_cast<int>(threads_.size()) + 1; }
  void Run(int count, int grain, Body body, void* context);

 private:
  void Work(int worker);
  void TakeChunks(int worker);

  std::vector<std::thread> threads_;
  std::mutex lock_;
  std::condition_variable wake_, done_;
  uint64_t generation_ = 0;  // one more for every Run; guarded by lock_
  int busy_ = 0;             // workers still in the current run; guarded by lock_
  bool stopping_ = false;
  // The current run (set before the workers are woken, read-only while it lasts).
  Body body_ = nullptr;
  void* context_ = nullptr;
  int count_ = 0, grain_ = 1;
  std::atomic<int> next_{0};  // the first item not yet handed out
};

}  // namespace engine::detail
