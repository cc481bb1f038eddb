#pragma once
// Scratch<T>: a temporary vector borrowed from a per-thread stack of reusable vectors, so hot
// paths that need a short-lived list (activation walks, destruction walks) do not allocate once
// the stack has warmed up. Leases nest (a hook run during a walk may start another walk); each
// nesting depth has its own vector. Internal to the engine.

#include <cstddef>
#include <deque>
#include <vector>

namespace engine::detail {

template <class T>
class Scratch {
 public:
  Scratch() : depth_(Depth()++) {
    auto& pool = Pool();
    if (pool.size() <= depth_) pool.emplace_back();  // a deque keeps the other leases' vectors in place
    pool[depth_].clear();
  }
  ~Scratch() {
    Pool()[depth_].clear();
    --Depth();
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;

  std::vector<T>& get() { return Pool()[depth_]; }

 private:
  static std::deque<std::vector<T>>& Pool() {
    thread_local std::deque<std::vector<T>> pool;
    return pool;
  }
  static size_t& Depth() {
    thread_local size_t depth = 0;
    return depth;
  }
  size_t depth_;
};

}  // namespace engine::detail
