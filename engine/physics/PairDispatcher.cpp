#include "engine/physics/detail/PairDispatcher.h"

#include <algorithm>
#include <thread>

namespace engine::detail {
namespace {

// The worker's place in the current loop; null outside one (and on the main thread outside it).
struct LoopPlace {
  std::vector<PairDispatcher::Deferred>* kept = nullptr;
  uint32_t pair = 0;
  uint32_t order = 0;
};
thread_local LoopPlace* t_place = nullptr;

// Pairs handed out at once: enough to keep the hand-out rare, few enough to even out the workers.
constexpr int kGrain = 64;

void Keep(PairDispatcher::Deferred::Kind kind, btPersistentManifold* m, int index0 = -1, int index1 = -1) {
  LoopPlace& place = *t_place;
  PairDispatcher::Deferred d;
  d.pair = place.pair;
  d.order = place.order++;
  d.kind = kind;
  d.index0 = index0;
  d.index1 = index1;
  d.manifold = m;
  place.kept->push_back(d);
}

}  // namespace

PairDispatcher::~PairDispatcher() = default;

void PairDispatcher::SetThreads(int threads) {
#ifdef __EMSCRIPTEN__
  threads = 1;  // the browser build has no threads
#endif
  threads_ = std::clamp(threads, 1, 64);
  // Back to one thread, the workers stay asleep (so switching to and fro costs nothing).
  if (threads_ == 1 || (workers_ && workers_->threads() == threads_)) return;
  workers_.reset();
  workers_ = std::make_unique<PhysicsWorkers>(threads_);
  kept_.resize(static_cast<size_t>(threads_));
  for (auto& list : kept_) list.reserve(256);
  settled_.reserve(1024);
}

bool PairDispatcher::KeepStarted(const btPersistentManifold* m) {
  if (!t_place) return false;
  int index0 = -1, index1 = -1;
  if (m->getNumContacts() > 0) {
    index0 = m->getContactPoint(0).m_index0;
    index1 = m->getContactPoint(0).m_index1;
  }
  Keep(Deferred::Kind::Started, const_cast<btPersistentManifold*>(m), index0, index1);
  return true;
}

bool PairDispatcher::KeepEnded(const btPersistentManifold* m) {
  if (!t_place) return false;
  Keep(Deferred::Kind::Ended, const_cast<btPersistentManifold*>(m));
  return true;
}

void PairDispatcher::dispatchAllCollisionPairs(btOverlappingPairCache* pairCache, const btDispatcherInfo& info,
                                               btDispatcher* dispatcher) {
  const int count = pairCache->getNumOverlappingPairs();
  // The one-thread loop is Bullet's own; the parallel one stands for it only where it does the same
  // (the discrete query, pairs in the cache's order, the near callback on each).
  if (threads_ == 1 || count < kParallelFromPairs || info.m_dispatchFunc != btDispatcherInfo::DISPATCH_DISCRETE ||
      info.m_deterministicOverlappingPairs || t_place) {
    btCollisionDispatcher::dispatchAllCollisionPairs(pairCache, info, dispatcher);
    return;
  }
  pairs_ = pairCache->getOverlappingPairArrayPtr();
  info_ = &info;
  ++parallelLoops_;
  workers_->Run(count, kGrain, &RunPairs, this);
  pairs_ = nullptr;
  info_ = nullptr;
  Settle();
}

void PairDispatcher::RunPairs(void* context, int worker, int begin, int end) {
  auto& self = *static_cast<PairDispatcher*>(context);
  LoopPlace place;
  place.kept = &self.kept_[static_cast<size_t>(worker)];
  t_place = &place;
  btNearCallback near = self.getNearCallback();
  for (int i = begin; i < end; ++i) {
    place.pair = static_cast<uint32_t>(i);
    place.order = 0;
    near(self.pairs_[i], self, *self.info_);
  }
  t_place = nullptr;
}

void PairDispatcher::Settle() {
  settled_.clear();
  for (auto& list : kept_) {
    settled_.insert(settled_.end(), list.begin(), list.end());
    list.clear();
  }
  std::sort(settled_.begin(), settled_.end(), [](const Deferred& a, const Deferred& b) {
    return a.pair != b.pair ? a.pair < b.pair : a.order < b.order;
  });
  for (const Deferred& d : settled_) {
    switch (d.kind) {
      case Deferred::Kind::Made:
        d.manifold->m_index1a = m_manifoldsPtr.size();
        m_manifoldsPtr.push_back(d.manifold);
        break;
      case Deferred::Kind::Released:
        btCollisionDispatcher::releaseManifold(d.manifold);  // its end, if it had points, is reported now
        break;
      case Deferred::Kind::Started:
        DeliverManifoldStarted(d.manifold, d.index0, d.index1);
        break;
      case Deferred::Kind::Ended:
        DeliverManifoldEnded(d.manifold);
        break;
    }
  }
  settled_.clear();
}

btPersistentManifold* PairDispatcher::getNewManifold(const btCollisionObject* b0, const btCollisionObject* b1) {
  if (!t_place) return btCollisionDispatcher::getNewManifold(b0, b1);
  btPersistentManifold* m;
  {
    std::lock_guard<std::mutex> guard(lock_);
    m = btCollisionDispatcher::getNewManifold(b0, b1);
    m_manifoldsPtr.pop_back();  // it joins the list after the loop, in the loop's order
  }
  Keep(Deferred::Kind::Made, m);
  return m;
}

void PairDispatcher::releaseManifold(btPersistentManifold* manifold) {
  if (!t_place) {
    btCollisionDispatcher::releaseManifold(manifold);
    return;
  }
  Keep(Deferred::Kind::Released, manifold);
}

void* PairDispatcher::allocateCollisionAlgorithm(int size) {
  if (!t_place) return btCollisionDispatcher::allocateCollisionAlgorithm(size);
  std::lock_guard<std::mutex> guard(lock_);
  return btCollisionDispatcher::allocateCollisionAlgorithm(size);
}

void PairDispatcher::freeCollisionAlgorithm(void* ptr) {
  if (!t_place) {
    btCollisionDispatcher::freeCollisionAlgorithm(ptr);
    return;
  }
  std::lock_guard<std::mutex> guard(lock_);
  btCollisionDispatcher::freeCollisionAlgorithm(ptr);
}

}  // namespace engine::detail
