#include "engine/tween/TweenEngine.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <exception>
#include <string>

#include "engine/core/FlatMap.h"
#include "engine/core/Log.h"
#include "engine/scene/Fault.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Image.h"

namespace engine {

// ---- storage ----------------------------------------------------------------------------------
// What an update reads lives in one dense array whose order is start order for any two tweens of
// one target that share a value (only those can conflict): new tweens are appended, except that a
// tween started by a completion step on the same target takes over the finished entry when no
// tween sharing a value with it lies behind that entry, which keeps chains of tweens where they
// were in memory. Ended entries become tombstones that a pass squeezes out once they are a quarter
// of the array. Completion steps, waiting routines and the per-target links live in pooled records
// that only grow (chunks of fixed size, so a record's WaitList never moves); each target's running
// tweens are linked from a flat hash index, so killing the tweens of a target costs no search.
// Starting, updating, completing and killing tweens do not allocate once the pool, the array and
// the index have grown to the peak number of tweens (completion steps with captures up to
// Delegate's inline size included).
class detail::TweenStorage {
 public:
  explicit TweenStorage(Engine& engine);

  Tween LocalMoveAxis(Transform& target, TweenAxis axis, float to, float duration, Ease ease);
  Tween LocalMove(Transform& target, Vector3 to, float duration, Ease ease);
  Tween LocalRotate(Transform& target, Vector3 eulerDegrees, float duration, Ease ease);
  Tween LocalRotate(Transform& target, Quaternion to, float duration, Ease ease);
  Tween FadeAlpha(Image& target, float to, float duration, Ease ease);
  int Kill(const Object& target);
  int KillAll();
  int RunningCount(const Object& target) const;
  size_t runningCount() const { return running_; }
  size_t liveTargetCount() const {
    return static_cast<size_t>(std::count_if(active_.begin(), active_.end(), [](const Active& a) {
      return a.target && liveness::IsAlive(a.liveSlot, a.liveGeneration);
    }));
  }
  size_t capacity() const { return chunks_.size() * kChunkSize; }
  TweenState StateOf(Tween tween) const;
  void SetOnComplete(Tween tween, TweenCallback step, const Object* owner);
  bool Kill(Tween tween);
  WaitList* WaitListOf(Tween tween);
  void TweenPass();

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
  FlatMap targets_{64};  // a target's liveness key -> the head of its tween list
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

namespace {
// The tween engine found last, so that starting a tween does not search the subsystem list.
TweenEngine* g_last = nullptr;
uint64_t KeyOf(const Object& target) {
  return (static_cast<uint64_t>(target.liveSlot()) << 32) | target.liveGeneration();
}
uint64_t Bit(uint32_t generation) { return uint64_t{1} << (generation % 64); }

// Selects rather than indexing a copy: writing one float of a vector on the stack and reading it
// back whole stalls store forwarding, the costliest part of an axis update.
inline void SetAxis(Transform& t, TweenAxis axis, float v) {
  const Vector3 p = t.localPosition();
  t.SetLocalPosition({axis == TweenAxis::X ? v : p.x, axis == TweenAxis::Y ? v : p.y, axis == TweenAxis::Z ? v : p.z});
}

// Rotations closer than this cosine interpolate linearly (as Quaternion::Slerp does).
constexpr float kNearlyParallel = 0.9995f;

// How many entries ahead the pass asks for a target's memory: enough to cover a cache miss.
constexpr size_t kPrefetchDistance = 16;
// A Transform's pose and pose version (an Image's colour) lie within the object's first 192 bytes,
// which three lines cover however the object is aligned.
inline void Prefetch(const Object* target) {
  if (!target) return;
  const char* p = reinterpret_cast<const char*>(target);
  __builtin_prefetch(p, 1);
  __builtin_prefetch(p + 64, 1);
  __builtin_prefetch(p + 128, 1);
}
}  // namespace

const char* ToString(TweenState state) {
  switch (state) {
    case TweenState::None: return "None";
    case TweenState::Running: return "Running";
    case TweenState::Completed: return "Completed";
    case TweenState::Killed: return "Killed";
  }
  return "None";
}

// ---- Tween (handle) -----------------------------------------------------------------------------

TweenState Tween::state() const {
  const TweenEngine* engine = TweenEngine::Find();
  return engine ? engine->StateOf(*this) : TweenState::None;
}

Tween& Tween::OnComplete(TweenCallback step) {
  if (TweenEngine* engine = TweenEngine::Find()) engine->SetOnComplete(*this, std::move(step));
  return *this;
}

Tween& Tween::OnComplete(const Object& owner, TweenCallback step) {
  if (TweenEngine* engine = TweenEngine::Find()) engine->SetOnComplete(*this, std::move(step), &owner);
  return *this;
}

bool Tween::Kill() {
  TweenEngine* engine = TweenEngine::Find();
  return engine && engine->Kill(*this);
}

WaitList* Tween::waitList() const {
  TweenEngine* engine = TweenEngine::Find();
  return engine ? engine->WaitListOf(*this) : nullptr;
}

void Tween::await_suspend(std::coroutine_handle<Routine::promise_type> waiter) const {
  // await_ready has just seen the tween running, so its list exists.
  WaitList::Awaiter{waitList()}.await_suspend(waiter);
}

// ---- finding the engine -------------------------------------------------------------------------

detail::TweenStorage::TweenStorage(Engine& engine) : engine_(engine) {
  active_.reserve(kChunkSize);
  ending_.reserve(64);
  for (auto& group : progress_) group = std::make_unique<float[]>(kBlock);
}

TweenEngine::TweenEngine(Engine& engine) : engine_(engine), storage_(std::make_unique<detail::TweenStorage>(engine)) {}

TweenEngine::~TweenEngine() {
  if (g_last == this) g_last = nullptr;
}

TweenEngine& TweenEngine::Of(Engine& engine) {
  if (g_last && &g_last->engine_ == &engine) return *g_last;
  TweenEngine* found = engine.GetSubsystem<TweenEngine>();
  if (!found) found = &engine.AddSubsystem<TweenEngine>(engine);
  g_last = found;
  return *found;
}

TweenEngine& TweenEngine::Current() { return Of(Engine::Current()); }

TweenEngine* TweenEngine::Find() {
  if (!Engine::HasCurrent()) return nullptr;
  Engine& engine = Engine::Current();
  if (g_last && &g_last->engine_ == &engine) return g_last;
  TweenEngine* found = engine.GetSubsystem<TweenEngine>();
  if (found) g_last = found;
  return found;
}

Tween TweenEngine::LocalMoveAxis(Transform& target, TweenAxis axis, float to, float duration, Ease ease) {
  return storage_->LocalMoveAxis(target, axis, to, duration, ease);
}
Tween TweenEngine::LocalMove(Transform& target, Vector3 to, float duration, Ease ease) {
  return storage_->LocalMove(target, to, duration, ease);
}
Tween TweenEngine::LocalRotate(Transform& target, Vector3 eulerDegrees, float duration, Ease ease) {
  return storage_->LocalRotate(target, eulerDegrees, duration, ease);
}
Tween TweenEngine::LocalRotate(Transform& target, Quaternion to, float duration, Ease ease) {
  return storage_->LocalRotate(target, to, duration, ease);
}
Tween TweenEngine::FadeAlpha(Image& target, float to, float duration, Ease ease) {
  return storage_->FadeAlpha(target, to, duration, ease);
}
int TweenEngine::Kill(const Object& target) { return storage_->Kill(target); }
int TweenEngine::KillAll() { return storage_->KillAll(); }
int TweenEngine::RunningCount(const Object& target) const { return storage_->RunningCount(target); }
size_t TweenEngine::runningCount() const { return storage_->runningCount(); }
size_t TweenEngine::liveTargetCount() const { return storage_->liveTargetCount(); }
size_t TweenEngine::capacity() const { return storage_->capacity(); }
TweenState TweenEngine::StateOf(Tween tween) const { return storage_->StateOf(tween); }
void TweenEngine::SetOnComplete(Tween tween, TweenCallback step, const Object* owner) {
  storage_->SetOnComplete(tween, std::move(step), owner);
}
bool TweenEngine::Kill(Tween tween) { return storage_->Kill(tween); }
WaitList* TweenEngine::WaitListOf(Tween tween) { return storage_->WaitListOf(tween); }
void TweenEngine::TweenPass(float /*dt*/) { storage_->TweenPass(); }

// ---- starting -----------------------------------------------------------------------------------

Tween detail::TweenStorage::Start(Object& target, Kind kind, TweenAxis axis, float duration, Ease ease, Active*& out) {
  if (free_.empty()) {
    const uint32_t base = static_cast<uint32_t>(capacity());
    chunks_.push_back(std::make_unique<Chunk>());
    free_.reserve(capacity());
    ending_.reserve(capacity());
    for (uint32_t i = kChunkSize; i-- > 0;) free_.push_back(base + i);  // lowest slot first
  }
  // Outside a pass, starts and kills without frames in between must not grow the array forever.
  if (!inPass_ && tombstones_ >= kChunkSize && tombstones_ * 2 > active_.size()) Compact();

  const uint32_t slot = free_.back();
  free_.pop_back();
  Record& r = At(slot);
  r.generation++;
  r.state = TweenState::Running;
  r.pending = false;
  r.targetKey = KeyOf(target);
  r.channels = ChannelsOf(kind, axis);
  r.owned = false;

  Active* entry;
  if (handOver_.index != kNone && handOver_.targetKey == r.targetKey && CanTakeOver(r, handOver_.index)) {
    // Started by a completion step on the target of the tween that completed: take over its entry,
    // which keeps the array in a cache-friendly order. Only tweens of one target that share a
    // channel can drive the same value, and all of those sit before the entry, so every outcome is
    // as if the tween were appended.
    r.active = handOver_.index;
    entry = &active_[handOver_.index];
    *entry = Active{};
    handOver_.index = kNone;
    tombstones_--;
  } else {
    r.active = static_cast<uint32_t>(active_.size());
    entry = &active_.emplace_back();
  }
  Active& a = *entry;
  a.target = &target;
  a.liveSlot = target.liveSlot();
  a.liveGeneration = target.liveGeneration();
  a.startTime = engine_.clock().time;
  a.duration = duration > 0.f && std::isfinite(duration) ? duration : 0.f;
  a.inverseDuration = a.duration > 0.f ? 1.f / a.duration : 0.f;
  a.record = slot;
  a.kind = kind;
  a.axis = axis;
  a.ease = static_cast<int>(ease) >= 0 && static_cast<int>(ease) < kEaseCount ? ease : Ease::Linear;

  LinkTarget(slot);
  running_++;
  out = &a;
  return Tween(slot, r.generation);
}

Tween detail::TweenStorage::LocalMoveAxis(Transform& target, TweenAxis axis, float to, float duration, Ease ease) {
  Active* a;
  Tween t = Start(target, Kind::Axis, axis, duration, ease, a);
  a->from[0] = target.localPosition()[static_cast<int>(axis)];
  a->to[0] = to;
  return t;
}

Tween detail::TweenStorage::LocalMove(Transform& target, Vector3 to, float duration, Ease ease) {
  Active* a;
  Tween t = Start(target, Kind::Position, TweenAxis::X, duration, ease, a);
  Vector3 from = target.localPosition();
  a->from[0] = from.x, a->from[1] = from.y, a->from[2] = from.z;
  a->to[0] = to.x, a->to[1] = to.y, a->to[2] = to.z;
  return t;
}

Tween detail::TweenStorage::LocalRotate(Transform& target, Vector3 eulerDegrees, float duration, Ease ease) {
  return LocalRotate(target, Quaternion::Euler(eulerDegrees), duration, ease);
}

Tween detail::TweenStorage::LocalRotate(Transform& target, Quaternion to, float duration, Ease ease) {
  Active* a;
  Tween t = Start(target, Kind::Rotation, TweenAxis::X, duration, ease, a);
  Quaternion from = target.localRotation();
  to = to.normalized();
  // The shorter way: q and -q are the same rotation, so start from the one on the end's side (the
  // end stays exactly as asked for).
  float cosine = from.Dot(to);
  const float side = cosine < 0.f ? -1.f : 1.f;
  cosine *= side;
  a->from[0] = from.x * side, a->from[1] = from.y * side, a->from[2] = from.z * side, a->from[3] = from.w * side;
  a->to[0] = to.x, a->to[1] = to.y, a->to[2] = to.z, a->to[3] = to.w;
  if (cosine < kNearlyParallel) {
    a->arc = std::acos(cosine);
    a->inverseSineOfArc = 1.f / std::sin(a->arc);
  }
  return t;
}

Tween detail::TweenStorage::FadeAlpha(Image& target, float to, float duration, Ease ease) {
  Active* a;
  Tween t = Start(target, Kind::Alpha, TweenAxis::X, duration, ease, a);
  a->from[0] = target.alpha();
  a->to[0] = to;
  return t;
}

// ---- handles ------------------------------------------------------------------------------------

detail::TweenStorage::Record* detail::TweenStorage::Live(Tween tween) {
  if (tween.slot_ >= capacity()) return nullptr;
  Record& r = At(tween.slot_);
  return r.generation == tween.generation_ && r.state == TweenState::Running ? &r : nullptr;
}

TweenState detail::TweenStorage::StateOf(Tween tween) const {
  if (tween.slot_ >= capacity() || tween.generation_ == 0) return TweenState::None;
  const Record& r = At(tween.slot_);
  if (r.generation == tween.generation_) return r.state;
  const uint32_t age = r.generation - tween.generation_;
  if (r.generation < tween.generation_ || age >= 64) return TweenState::None;
  return (r.history & Bit(tween.generation_)) ? TweenState::Completed : TweenState::Killed;
}

void detail::TweenStorage::SetOnComplete(Tween tween, TweenCallback step, const Object* owner) {
  Record* r = Live(tween);
  if (!r) return;
  r->onComplete = std::move(step);
  r->owned = owner != nullptr;
  if (owner) r->ownerSlot = owner->liveSlot(), r->ownerGeneration = owner->liveGeneration();
}

bool detail::TweenStorage::Kill(Tween tween) {
  if (!Live(tween)) return false;
  End(tween.slot_, TweenState::Killed);
  return true;
}

WaitList* detail::TweenStorage::WaitListOf(Tween tween) {
  Record* r = Live(tween);
  return r ? &r->waiters : nullptr;
}

// ---- killing ------------------------------------------------------------------------------------

int detail::TweenStorage::Kill(const Object& target) {
  const uint32_t* head = targets_.Find(KeyOf(target));
  if (!head) return 0;
  int count = 0;
  for (uint32_t s = *head; s != kNone;) {
    uint32_t next = At(s).targetNext;  // End unlinks s (and may drop the index entry)
    End(s, TweenState::Killed);
    count++;
    s = next;
  }
  return count;
}

int detail::TweenStorage::KillAll() {
  int count = 0;
  for (size_t i = 0; i < active_.size(); ++i) {
    if (!active_[i].target) continue;
    End(active_[i].record, TweenState::Killed);
    count++;
  }
  return count;
}

int detail::TweenStorage::RunningCount(const Object& target) const {
  const uint32_t* head = targets_.Find(KeyOf(target));
  int count = 0;
  for (uint32_t s = head ? *head : kNone; s != kNone; s = At(s).targetNext) count++;
  return count;
}

// ---- the pass -----------------------------------------------------------------------------------

uint8_t detail::TweenStorage::ChannelsOf(Kind kind, TweenAxis axis) {
  switch (kind) {
    case Kind::Axis: return static_cast<uint8_t>(1u << static_cast<int>(axis));
    case Kind::Position: return 0b111;
    case Kind::Rotation: return 0b1000;
    case Kind::Alpha: return 0b10000;
  }
  return 0xFF;
}

bool detail::TweenStorage::CanTakeOver(const Record& r, uint32_t index) const {
  // r is not linked yet: the list holds exactly the target's other running tweens.
  const uint32_t* head = targets_.Find(r.targetKey);
  for (uint32_t s = head ? *head : kNone; s != kNone; s = At(s).targetNext) {
    const Record& other = At(s);
    if ((other.channels & r.channels) && other.active > index) return false;
  }
  return true;
}

void detail::TweenStorage::End(uint32_t slot, TweenState outcome) {
  Record& r = At(slot);
  const uint32_t index = r.active;
  r.state = outcome;
  if (outcome == TweenState::Completed)
    r.history |= Bit(r.generation);
  else
    r.history &= ~Bit(r.generation);
  UnlinkTarget(slot);
  running_--;
  const Active& entry = active_[index];
  const Object* target = liveness::IsAlive(entry.liveSlot, entry.liveGeneration) ? entry.target : nullptr;
  active_[index].target = nullptr;  // a tombstone until the next compaction
  r.active = kNone;
  tombstones_++;
  r.pending = true;
  ending_.push_back(slot);
  if (outcome != TweenState::Completed || !r.onComplete ||
      (r.owned && !liveness::IsAlive(r.ownerSlot, r.ownerGeneration))) {
    r.onComplete.Reset();
    return;
  }
  // Taken out first: the step may set a completion step on its own, now ended, handle (ignored).
  TweenCallback step = std::move(r.onComplete);
  // Completions come only from the pass, one at a time, so hand-overs never nest.
  handOver_ = HandOver{index, r.targetKey};
  CallContained("Tween completion step", target, [&step] { step(); });
  handOver_ = {};
}

void detail::TweenStorage::Apply(const Active& a, float e) {
  switch (a.kind) {
    case Kind::Axis:
      SetAxis(*static_cast<Transform*>(a.target), a.axis, a.from[0] + (a.to[0] - a.from[0]) * e);
      break;
    case Kind::Position: {
      auto& t = *static_cast<Transform*>(a.target);
      t.SetLocalPosition({a.from[0] + (a.to[0] - a.from[0]) * e, a.from[1] + (a.to[1] - a.from[1]) * e,
                          a.from[2] + (a.to[2] - a.from[2]) * e});
      break;
    }
    case Kind::Rotation: {
      // Spherical interpolation along the precomputed arc (a normalised lerp when it is tiny);
      // SetLocalRotation normalises.
      float wa = 1.f - e, wb = e;
      if (a.arc > 0.f) {
        wa = std::sin(wa * a.arc) * a.inverseSineOfArc;
        wb = std::sin(wb * a.arc) * a.inverseSineOfArc;
      }
      static_cast<Transform*>(a.target)->SetLocalRotation(
          {a.from[0] * wa + a.to[0] * wb, a.from[1] * wa + a.to[1] * wb, a.from[2] * wa + a.to[2] * wb,
           a.from[3] * wa + a.to[3] * wb});
      break;
    }
    case Kind::Alpha:
      static_cast<Image*>(a.target)->SetAlpha(a.from[0] + (a.to[0] - a.from[0]) * e);
      break;
  }
}

void detail::TweenStorage::TweenPass() {
  if (inPass_) return;
  inPass_ = true;
  // The engine's clock, not an own sum of frame times: tween ends line up exactly with
  // WaitForSeconds and with game time as every other module reads it.
  const double now = engine_.clock().time;
  // Tweens started during the pass land behind n and first move in the next pass. Blocks keep the
  // entries in cache between the steps.
  const size_t n = active_.size();
  for (size_t begin = 0; begin < n; begin += kBlock) PassBlock(now, begin, std::min(n, begin + kBlock));
  if (tombstones_ * 4 > active_.size()) Compact();
  ResumeEnded();
  inPass_ = false;
}

void detail::TweenStorage::PassBlock(double now, size_t begin, size_t end) {
  // 1. What each tween does this pass; the progress of the moving ones, grouped by curve. Each
  //    group holds a whole block, so the writes need no bounds checks.
  float* group[kEaseCount];
  for (int e = 0; e < kEaseCount; ++e) group[e] = progress_[e].get();
  for (size_t i = begin; i < end; ++i) {
    Active& a = active_[i];
    if (!a.target) {
      a.step = Step::Skip;
      continue;
    }
    const double elapsed = now - a.startTime;
    if (elapsed + kTimeEpsilon >= a.duration) {
      a.step = Step::Complete;
      // Its record is needed in step 3 (completion step, target list); ask for it now.
      const char* record = reinterpret_cast<const char*>(&At(a.record));
      __builtin_prefetch(record, 1);
      __builtin_prefetch(record + 64, 1);
    } else if (elapsed > 0.0) {
      a.step = Step::Move;
      *group[static_cast<int>(a.ease)]++ = static_cast<float>(elapsed) * a.inverseDuration;
    } else {
      a.step = Step::Skip;  // started this frame: nothing to move yet
    }
  }
  // 2. Ease each curve's group in one loop.
  for (int e = 0; e < kEaseCount; ++e)
    if (group[e] != progress_[e].get())
      EvaluateInPlace(static_cast<Ease>(e), progress_[e].get(), static_cast<size_t>(group[e] - progress_[e].get()));

  // 3. Values and completions in start order, so the tween started last wins a shared value. The
  //    k-th moving tween of a curve takes the k-th value of its group. A completion step may kill
  //    later tweens (tombstones: skipped), destroy their targets (so liveness is checked here) and
  //    grow the array, so `a` is not used after End.
  for (int e = 0; e < kEaseCount; ++e) group[e] = progress_[e].get();
  for (size_t i = begin; i < end; ++i) {
    // Targets lie scattered in memory and in no useful order; fetch a few ahead.
    if (i + kPrefetchDistance < end) Prefetch(active_[i + kPrefetchDistance].target);
    const Active& a = active_[i];
    if (a.step == Step::Skip) continue;
    const int curve = static_cast<int>(a.ease);
    const float eased = a.step == Step::Move ? *group[curve]++ : 1.f;
    if (!a.target) continue;
    if (!liveness::IsAlive(a.liveSlot, a.liveGeneration)) {  // destroyed: end without touching it
      End(a.record, TweenState::Killed);
      continue;
    }
    if (a.step == Step::Complete) {
      ApplyEnd(a);
      End(a.record, TweenState::Completed);
      continue;
    }
    Apply(a, eased);
  }
}

void detail::TweenStorage::Compact() {
  // Stable, so the start order (and with it which tween wins a shared value) is kept.
  size_t out = 0;
  for (size_t i = 0; i < active_.size(); ++i) {
    if (!active_[i].target) continue;
    if (out != i) {
      active_[out] = active_[i];
      At(active_[out].record).active = static_cast<uint32_t>(out);
    }
    out++;
  }
  active_.resize(out);
  tombstones_ = 0;
}

void detail::TweenStorage::ResumeEnded() {
  // Resumed routines may end more tweens; those join this loop.
  for (size_t i = 0; i < ending_.size(); ++i) {
    const uint32_t slot = ending_[i];
    Record& r = At(slot);
    r.waiters.ResumeAll();
    r.pending = false;
    r.onComplete.Reset();
    free_.push_back(slot);
  }
  ending_.clear();
}

void detail::TweenStorage::ApplyEnd(const Active& a) {
  switch (a.kind) {
    case Kind::Axis:
      SetAxis(*static_cast<Transform*>(a.target), a.axis, a.to[0]);
      break;
    case Kind::Position:
      static_cast<Transform*>(a.target)->SetLocalPosition({a.to[0], a.to[1], a.to[2]});
      break;
    case Kind::Rotation:
      static_cast<Transform*>(a.target)->SetLocalRotation({a.to[0], a.to[1], a.to[2], a.to[3]});
      break;
    case Kind::Alpha:
      static_cast<Image*>(a.target)->SetAlpha(a.to[0]);
      break;
  }
}

// ---- target lists -------------------------------------------------------------------------------

void detail::TweenStorage::LinkTarget(uint32_t slot) {
  Record& r = At(slot);
  uint32_t& head = targets_.Insert(r.targetKey, kNone);
  r.targetPrev = kNone;
  r.targetNext = head;
  if (head != kNone) At(head).targetPrev = slot;
  head = slot;
}

void detail::TweenStorage::UnlinkTarget(uint32_t slot) {
  Record& r = At(slot);
  if (r.targetPrev != kNone) {
    At(r.targetPrev).targetNext = r.targetNext;
  } else if (uint32_t* head = targets_.Find(r.targetKey)) {
    *head = r.targetNext;
    if (*head == kNone) targets_.Erase(r.targetKey);
  }
  if (r.targetNext != kNone) At(r.targetNext).targetPrev = r.targetPrev;
  r.targetPrev = r.targetNext = kNone;
}

}  // namespace engine
