#pragma once
// The state hash of a game in play: FNV-1a 64 over, in this order, the stored level number; and,
// when the scene holds a hub, the counts of its rosters (bags waiting, bags free, passengers
// waiting, sections), the carrier's world position and its stack count, then the world position
// of every bag waiting, free and carried, list by list in list order. Floats go in by their bit
// patterns, integers as 64-bit little-endian. Instance ids are left out: they differ between two
// runs in one process, while everything hashed here is the same for the same seed and inputs.
//
// StateHasher computes it once per physics step (its place among the subsystems fixes whether
// that is before or after the simulation; the same place in every run gives the same series).

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/scene/Engine.h"



class Fnv1a64 {
 public:
  static constexpr uint64_t kOffset = 14695981039346656037ull;
  static constexpr uint64_t kPrime = 1099511628211ull;

  void Bytes(const void* data, size_t size);
  void Int(int64_t value);
  void Float(float value);
  uint64_t value() const { return hash_; }

 private:
  uint64_t hash_ = kOffset;
};

uint64_t HashBytes(std::string_view bytes);
// 16 lower-case hexadecimal digits.
std::string HexHash(uint64_t hash);
// Parses 16 hexadecimal digits; false on anything else.
bool ParseHexHash(std::string_view text, uint64_t& out);

// The hash of the current engine's game, as described above.
uint64_t HashGameState();

class StateHasher : public engine::Subsystem {
 public:
  // Called after each step's hash with the step number (1 = first step) and the hash.
  std::function<void(uint64_t step, uint64_t hash)> onStep;

  void PhysicsStep(float dt) override;
  uint64_t steps() const { return steps_; }
  uint64_t last() const { return last_; }

 private:
  uint64_t steps_ = 0;
  uint64_t last_ = Fnv1a64::kOffset;
};


