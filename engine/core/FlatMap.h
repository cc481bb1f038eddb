#pragma once
// FlatMap: the engine's one open-addressing map from non-zero 64-bit keys (liveness keys, pair
// keys) to 32-bit values (indexes, list heads). Linear probing, backward-shift deletion (no
// tombstones); it only allocates when it grows, so steady play with a stable set of keys (contacts,
// tween targets) allocates nothing. Key 0 is reserved for empty slots. A pointer or reference to a
// value holds until the next insertion. Main thread only.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

class FlatMap {
 public:
  explicit FlatMap(size_t capacity = 1024) { Reset(capacity); }

  size_t size() const { return size_; }

  uint32_t* Find(uint64_t key) { return const_cast<uint32_t*>(static_cast<const FlatMap*>(this)->Find(key)); }
  const uint32_t* Find(uint64_t key) const {
    for (size_t i = Slot(key);; i = (i + 1) & mask_) {
      if (keys_[i] == key) return &values_[i];
      if (keys_[i] == 0) return nullptr;
    }
  }
  // The value of `key`, inserted as `initial` when the key is new.
  uint32_t& Insert(uint64_t key, uint32_t initial) {
    if (uint32_t* found = Find(key)) return *found;
    Set(key, initial);
    return *Find(key);
  }
  // Inserts or overwrites.
  void Set(uint64_t key, uint32_t value) {
    if ((size_ + 1) * 4 > keys_.size() * 3) Grow();
    for (size_t i = Slot(key);; i = (i + 1) & mask_) {
      if (keys_[i] == key) {
        values_[i] = value;
        return;
      }
      if (keys_[i] == 0) {
        keys_[i] = key;
        values_[i] = value;
        ++size_;
        return;
      }
    }
  }
  // Removes the key; answers whether it was there (and its value).
  bool Erase(uint64_t key, uint32_t* value = nullptr) {
    size_t i = Slot(key);
    for (;; i = (i + 1) & mask_) {
      if (keys_[i] == 0) return false;
      if (keys_[i] == key) break;
    }
    if (value) *value = values_[i];
    // Backward-shift deletion keeps probe chains intact without tombstones.
    for (size_t j = (i + 1) & mask_;; j = (j + 1) & mask_) {
      if (keys_[j] == 0) break;
      size_t home = Slot(keys_[j]);
      bool movable = (j > i) ? (home <= i || home > j) : (home <= i && home > j);
      if (movable) {
        keys_[i] = keys_[j];
        values_[i] = values_[j];
        i = j;
      }
    }
    keys_[i] = 0;
    --size_;
    return true;
  }
  void Clear() {
    std::fill(keys_.begin(), keys_.end(), 0);
    size_ = 0;
  }

 private:
  static uint64_t Mix(uint64_t k) {
    k ^= k >> 33;
    k *= 0xff51afd7ed558ccdULL;
    k ^= k >> 33;
    return k;
  }
  size_t Slot(uint64_t key) const { return static_cast<size_t>(Mix(key)) & mask_; }
  void Reset(size_t capacity) {
    size_t n = 16;
    while (n < capacity) n <<= 1;
    keys_.assign(n, 0);
    values_.assign(n, 0);
    mask_ = n - 1;
    size_ = 0;
  }
  void Grow() {
    std::vector<uint64_t> oldKeys = std::move(keys_);
    std::vector<uint32_t> oldValues = std::move(values_);
    Reset(oldKeys.size() * 2);
    for (size_t i = 0; i < oldKeys.size(); ++i)
      if (oldKeys[i]) Set(oldKeys[i], oldValues[i]);
  }

  std::vector<uint64_t> keys_;
  std::vector<uint32_t> values_;
  size_t mask_ = 0;
  size_t size_ = 0;
};

}  // namespace engine
