#pragma once
// TweenEngine: the engine subsystem that runs tweens on scaled game time.
//
// What a tween does:
//   - It animates one value of a target from the value the target has when the tween is created
//     to an end value over `duration` seconds of scaled game time, shaped by an ease curve
//     (kDefaultEase, out-quad, unless named). Targets: one local axis of a Transform (the other
//     axes are read back on every update, so x, y and z tweens of one transform compose), the whole
//     local position, the local rotation (to Euler angles or a quaternion, always the shorter way;
//     curves that overshoot overshoot the rotation too), and the alpha of an Image's colour.
//   - Several tweens may drive the same value (the pickup's hop and the hand-over's move, say); the
//     one started last wins.
//
// Timing, for a tween created at game time T (in any phase of a frame) with duration d:
//   | frame time tau       | in that frame's tween pass (frame phase 5)                        |
//   |----------------------|-------------------------------------------------------------------|
//   | tau < T + d          | value = from + (to - from) * ease((tau - T) / d)                   |
//   | first tau >= T + d   | value = to exactly; the completion step runs; then the routines    |
//   |                      | waiting on it resume                                              |
//   A tween created during a tween pass (say by a completion step) first moves in the next pass.
//   Kill: the value stays where it is, no completion step; the waiting routines resume in the
//   next tween pass (the same frame's when the kill comes before it). A tween whose target has been
//   destroyed ends as killed in the next pass without touching the target.
//   Completion steps and resumed routines may start, kill and wait on tweens freely, the tween
//   they belong to included.
//
// A pass takes the tweens in blocks: it works out each moving tween's progress, eases them a curve
// at a time (one tight loop per curve instead of a hard-to-predict branch per tween), then writes
// the values and runs the completions in update order.
// Storage: what an update reads lives in one dense array whose order is start order for any two
// tweens of one target that share a value (only those can conflict): new tweens are appended,
// except that a tween started by a completion step on the same target takes over the finished
// entry when no tween sharing a value with it lies behind that entry, which keeps chains of tweens
// where they were in memory. Ended entries become tombstones that a pass squeezes out once they are
// a quarter of the array. Completion steps, waiting routines and the per-target links live in
// pooled records that only grow (chunks of fixed size, so a record's WaitList never moves); each
// target's running tweens are linked from a flat hash index, so killing the tweens of a target
// costs no search. Starting, updating, completing and killing tweens do not allocate once the pool,
// the array and the index have grown to the peak number of tweens (completion steps with captures
// up to Delegate's inline size included).
// Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Ref.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"

namespace engine {

class Image;
class Transform;

enum class TweenAxis : uint8_t { X, Y, Z };

class TweenEngine final : public Subsystem {
 public:
  explicit TweenEngine(Engine& engine);
  ~TweenEngine() override;
  TweenEngine(const TweenEngine&) = delete;
  TweenEngine& operator=(const TweenEngine&) = delete;

  // The tween engine of `engine`, added to it on first use.
  static TweenEngine& Of(Engine& engine);
  // The current engine's tween engine, added on first use.
  static TweenEngine& Current();
  // The current engine's tween engine, or nullptr when there is none (no engine, or none added).
  static TweenEngine* Find();

  // ---- starting ----
  Tween LocalMoveAxis(Transform& target, TweenAxis axis, float to, float duration, Ease ease = kDefaultEase);
  Tween LocalMove(Transform& target, Vector3 to, float duration, Ease ease = kDefaultEase);
  Tween LocalRotate(Transform& target, Vector3 eulerDegrees, float duration, Ease ease = kDefaultEase);
  Tween LocalRotate(Transform& target, Quaternion to, float duration, Ease ease = kDefaultEase);
  Tween FadeAlpha(Image& target, float to, float duration, Ease ease = kDefaultEase);

  // ---- stopping and asking ----
  // Kills every running tween of `target` without completing it; answers how many.
  int Kill(const Object& target);
  int KillAll();
  int RunningCount(const Object& target) const;
  size_t runningCount() const { return running_; }
  // Records allocated so far (the pool's high-water mark).
  size_t capacity() const { return chunks_.size() * kChunkSize; }

  // ---- handle plumbing (used by Tween) ----
  TweenState StateOf(Tween tween) const;
  void SetOnComplete(Tween tween, TweenCallback step, const Object* owner = nullptr);
  bool Kill(Tween tween);
  WaitList* WaitListOf(Tween tween);

  void TweenPass(float dt) override;
  SubsystemRank rank() const override { return SubsystemRank::Tweens; }

 private:
  enum class Kind : uint8_t { Axis, Position, Rotation, Alpha };
  enum class Step : uint8_t { Skip, Move, Complete };
  static constexpr uint32_t kChunkSize = 256;
  static constexpr size_t kBlock = 1024;  ///< entries a pass takes through its steps at a time
  static constexpr uint32_t kNone = detail::kNoSlot;

  // What an update needs, packed (one per running tween, plus tombstones).
  struct Active {
    Object* target = nullptr;  ///< nullptr: tombstone
    uint32_t liveSlot = 0, liveGeneration = 0;  ///< the target's liveness (as a Ref holds it)
    double startTime = 0.0;
    float duration = 0.f;
    float inverseDuration = 0.f;
    uint32_t record = kNone;
    Kind kind = Kind::Axis;
    TweenAxis axis = TweenAxis::X;
    Ease ease = kDefaultEase;  ///< always a valid curve
    Step step = Step::Skip;    ///< what this pass does with it (set and read by TweenPass)
    float from[4] = {};  ///< rotations: the start on the end's side, for the shorter arc
    float to[4] = {};
    // Rotations: the arc between the ends and 1 / its sine, so an update needs no inverse cosine;
    // an arc of 0 means the ends are so close that a normalised lerp is exact enough.
    float arc = 0.f, inverseSineOfArc = 0.f;
  };

  // The rest of a tween, pooled; also what handles ask after the tween has ended.
  struct Record {
    uint32_t generation = 0;
    TweenState state = TweenState::None;  ///< of `generation`; kept after the record is freed
    bool pending = false;                 ///< ended; its waiters have not been resumed yet
    uint32_t active = kNone;              ///< index in active_ while running
    uint8_t channels = 0;                 ///< what it writes (ChannelsOf)
    uint64_t history = 0;  ///< bit (generation % 64): that generation completed (else killed)
    uint64_t targetKey = 0;
    uint32_t targetPrev = kNone, targetNext = kNone;
    bool owned = false;  ///< the completion step runs only while its owner lives
    uint32_t ownerSlot = 0, ownerGeneration = 0;
    TweenCallback onComplete;
    WaitList waiters;
  };
  struct Chunk {
    Record records[kChunkSize];
  };

  // Flat open-addressing index from a target's liveness key to the head of its tween list.
  class TargetIndex {
   public:
    uint32_t* Find(uint64_t key);
    const uint32_t* Find(uint64_t key) const;
    uint32_t& Insert(uint64_t key);  // existing or new entry (new ones hold kNone)
    void Erase(uint64_t key);

   private:
    struct Entry {
      uint64_t key = 0;  // 0: empty (liveness generations are odd, so no key is 0)
      uint32_t head = kNone;
    };
    size_t Home(uint64_t key) const;
    size_t Probe(uint64_t key) const;
    void Grow();
    std::vector<Entry> entries_;
    size_t count_ = 0;
    unsigned shift_ = 64;
  };

  Record& At(uint32_t slot) { return chunks_[slot / kChunkSize]->records[slot % kChunkSize]; }
  const Record& At(uint32_t slot) const { return chunks_[slot / kChunkSize]->records[slot % kChunkSize]; }
  Record* Live(Tween tween);

  Tween Start(Object& target, Kind kind, TweenAxis axis, float duration, Ease ease, Active*& out);
  // The values a tween writes, as bits: x, y, z, rotation, alpha.
  static uint8_t ChannelsOf(Kind kind, TweenAxis axis);
  bool CanTakeOver(const Record& r, uint32_t index) const;
  void LinkTarget(uint32_t slot);
  void UnlinkTarget(uint32_t slot);
  // Ends a running tween: completed (after its end value is set) or killed.
  void End(uint32_t slot, TweenState outcome);
  static void Apply(const Active& a, float eased);
  static void ApplyEnd(const Active& a);
  void PassBlock(double now, size_t begin, size_t end);
  void Compact();
  void ResumeEnded();

  Engine& engine_;
  std::vector<std::unique_ptr<Chunk>> chunks_;
  std::vector<uint32_t> free_;
  std::vector<Active> active_;
  size_t tombstones_ = 0;
  // The progress of a block's moving tweens, grouped by curve (room for a whole block each), eased
  // in place.
  std::unique_ptr<float[]> progress_[kEaseCount];
  std::vector<uint32_t> ending_;  // ended tweens whose waiters are still to resume
  TargetIndex targets_;
  // While a completion step runs: the entry of the tween that completed, for a tween the step
  // starts on the same target.
  struct HandOver {
    uint32_t index = kNone;
    uint64_t targetKey = 0;
  };
  HandOver handOver_;
  size_t running_ = 0;
  bool inPass_ = false;  // compaction would move entries under the pass's feet
};

}  // namespace engine
