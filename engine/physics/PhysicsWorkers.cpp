/*
 * Splits an index range into chunks that the calling thread and a fixed set of threads claim from
 * one shared counter. Run publishes the job under the lock, works as worker 0, then waits for
 * every thread to check in. That wait keeps the job fields unchanged while chunks are taken.
 */
#include "engine/physics/detail/PhysicsWorkers.h"

#include <algorithm>

namespace engine::detail {

PhysicsWorkers::PhysicsWorkers(int threads) {
  threads_.reserve(static_cast<size_t>(std::max(threads - 1, 0)));
  for (int i = 1; i < threads; ++i) threads_.emplace_back([this, i] { Work(i); });
}

PhysicsWorkers::~PhysicsWorkers() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& t : threads_) t.join();
}

void PhysicsWorkers::Run(int count, int grain, Body body, void* context) {
  if (count <= 0) return;
  {
    std::lock_guard<std::mutex> guard(lock_);
    body_ = body;
    context_ = context;
    count_ = count;
    grain_ = std::max(grain, 1);
    next_.store(0, std::memory_order_relaxed);
    // Counts all threads, even those that will find no chunk left.
    busy_ = static_cast<int>(threads_.size());
    ++generation_;
  }
  wake_.notify_all();
  TakeChunks(0);
  std::unique_lock<std::mutex> guard(lock_);
  done_.wait(guard, [this] { return busy_ == 0; });
}

void PhysicsWorkers::TakeChunks(int worker) {
  for (;;) {
    // Count 10 with grain 4 gives 0-4, 4-8 and 8-10; later claims start past the end.
    const int begin = next_.fetch_add(grain_, std::memory_order_relaxed);
    if (begin >= count_) return;
    body_(context_, worker, begin, std::min(begin + grain_, count_));
  }
}

void PhysicsWorkers::Work(int worker) {
  uint64_t seen = 0;
  for (;;) {
    {
      std::unique_lock<std::mutex> guard(lock_);
      // Comparing generations ignores spurious wakeups and keeps a thread from joining the same
      // job twice.
      wake_.wait(guard, [&] { return stopping_ || generation_ != seen; });
      if (stopping_) return;
      seen = generation_;
    }
    TakeChunks(worker);
    bool last;
    {
      std::lock_guard<std::mutex> guard(lock_);
      last = --busy_ == 0;
    }
    if (last) done_.notify_one();
  }
}

}  // namespace engine::detail
