#pragma once
// Internal to the physics layer: Bullet's collision dispatcher, with the narrow phase of a big step
// spread over worker threads and its outcome exactly that of Bullet's own single-threaded loop.
//
// Bullet's narrow phase treats every overlapping pair of the broadphase on its own: the pair's
// collision algorithm updates its contact manifolds. What the pairs share is the dispatcher (its
// manifold list, its pools) and the contact callbacks. With more than one thread and at least
// kParallelFromPairs pairs, the pairs are handed out to the workers, and everything shared is
// recorded per worker instead of done: a new manifold is made (under a lock) but joins the list
// later, a manifold let go is kept until later, a contact callback is kept with what it would
// have read. After the loop the records are put in the order of Bullet's loop (by pair, then in
// the order each pair made them) and done in that order, so the manifold list, the pairs' events
// and every number of the solver after it come out bit for bit as on one thread.
// (The package's Bullet is built without BT_THREADSAFE: its own threaded world runs its loops on
// the calling thread, and its pools take no locks.)

#include <btBulletCollisionCommon.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/physics/detail/PhysicsWorkers.h"

namespace engine::detail {

// The physics world's handling of the contact callbacks (PhysicsContacts.cpp), for those kept from
// the loop: the manifold got its first point (whose child indexes are given), or lost its last.
void DeliverManifoldStarted(const btPersistentManifold* m, int index0, int index1);
void DeliverManifoldEnded(const btPersistentManifold* m);

class PairDispatcher final : public btCollisionDispatcher {
 public:
  // Fewer overlapping pairs than this run on the calling thread alone: waking the workers costs
  // more than they save. (The game's levels keep about ten; the stress hall has 160 at 100 bags,
  // 3,500 at 1,000.)
  static constexpr int kParallelFromPairs = 1024;

  using btCollisionDispatcher::btCollisionDispatcher;
  ~PairDispatcher() override;

  void Reserve(int manifolds) { m_manifoldsPtr.reserve(manifolds); }
  // Threads the narrow phase of a big step may use, the calling one included (1: only that one).
  void SetThreads(int threads);
  int threads() const { return threads_; }
  uint64_t parallelLoops() const { return parallelLoops_; }  ///< narrow phases handed out so far

  // From a contact callback: true when it was called on a worker of the loop and is kept for later
  // (then delivered after the loop through DeliverManifoldStarted and DeliverManifoldEnded).
  static bool KeepStarted(const btPersistentManifold* m);
  static bool KeepEnded(const btPersistentManifold* m);

  void dispatchAllCollisionPairs(btOverlappingPairCache* pairCache, const btDispatcherInfo& info,
                                 btDispatcher* dispatcher) override;
  btPersistentManifold* getNewManifold(const btCollisionObject* b0, const btCollisionObject* b1) override;
  void releaseManifold(btPersistentManifold* manifold) override;
  void* allocateCollisionAlgorithm(int size) override;
  void freeCollisionAlgorithm(void* ptr) override;

  // One thing a pair did on a worker, to be done after the loop.
  struct Deferred {
    enum class Kind : uint8_t { Made, Released, Started, Ended };
    uint32_t pair = 0;  // index in the loop
    uint32_t order = 0;  // within the pair
    Kind kind = Kind::Made;
    int index0 = -1, index1 = -1;  // Started: the first point's child indexes
    btPersistentManifold* manifold = nullptr;
  };

 private:
  static void RunPairs(void* context, int worker, int begin, int end);
  void Settle();

  int threads_ = 1;
  std::unique_ptr<PhysicsWorkers> workers_;  // made for the first count above 1, kept while it stays
  std::mutex lock_;  // Bullet's pools, during the loop
  std::vector<std::vector<Deferred>> kept_;  // per worker
  std::vector<Deferred> settled_;
  // The current loop.
  btBroadphasePair* pairs_ = nullptr;
  const btDispatcherInfo* info_ = nullptr;
  uint64_t parallelLoops_ = 0;
};

}  // namespace engine::detail
