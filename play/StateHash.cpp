/*
 * Boils the game's state down to one number, so that two runs can be compared step by step.
 * HashGameState feeds one value after another into a single running hash, where each byte's effect
 * depends on those before it, so the order of the calls is part of the result. StateHasher takes
 * that number at each physics step and hands it to onStep if one is set.
 */
#include "play/StateHash.h"

#include <bit>
#include <charconv>
#include <cstdio>
#include <vector>

#include "engine/core/Settings.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Transform.h"
#include "game/characters/Human.h"
#include "game/flow/GameManager.h"
#include "game/flow/LevelManager.h"
#include "game/hall/Element.h"



void Fnv1a64::Bytes(const void* data, size_t size) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < size; ++i) {
    hash_ ^= p[i];
    hash_ *= kPrime;
  }
}

void Fnv1a64::Int(int64_t value) {
  unsigned char bytes[8];
  const auto u = static_cast<uint64_t>(value);
  // Shifting instead of copying memory gives the same bytes on any machine: 258 goes in as 2, 1
  // and six zeros.
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(u >> (8 * i));
  Bytes(bytes, sizeof bytes);
}

// Widened to 64 bits, so a float also adds eight bytes. 0.0 and -0.0 hash differently.
void Fnv1a64::Float(float value) { Int(std::bit_cast<uint32_t>(value)); }

uint64_t HashBytes(std::string_view bytes) {
  Fnv1a64 h;
  h.Bytes(bytes.data(), bytes.size());
  return h.value();
}

std::string HexHash(uint64_t hash) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return text;
}

bool ParseHexHash(std::string_view text, uint64_t& out) {
  if (text.size() != 16) return false;
  // from_chars stops at the first character that is no hex digit, hence the check of `end`. `out`
  // may already be written when the answer is false.
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out, 16);
  return ec == std::errc() && end == text.data() + text.size();
}

namespace {
void Position(Fnv1a64& h, const engine::Transform& t) {
  const engine::Vector3 p = t.position();
  h.Float(p.x);
  h.Float(p.y);
  h.Float(p.z);
}
// Empty references add nothing here, though the list sizes hashed in HashGameState still count
// them.
void Bags(Fnv1a64& h, const std::vector<engine::Ref<Element>>& list) {
  for (const engine::Ref<Element>& ref : list)
    if (const Element* bag = ref.get()) Position(h, bag->transform());
}
}  // namespace

uint64_t HashGameState() {
  Fnv1a64 h;
  h.Int(engine::Settings::Stored().GetInt(std::string(LevelManager::PrefsLevelKey)));
  GameManager* hub = engine::FindObjectOfType<GameManager>();
  if (!hub) return h.value();
  h.Int(static_cast<int64_t>(hub->elements.size()));
  h.Int(static_cast<int64_t>(hub->activeElements.size()));
  h.Int(static_cast<int64_t>(hub->passengers.size()));
  h.Int(static_cast<int64_t>(hub->sections.size()));
  const Human* carrier = hub->human.get();
  if (carrier) {
    Position(h, carrier->transform());
    h.Int(static_cast<int64_t>(carrier->elements.size()));
  }
  Bags(h, hub->elements);
  Bags(h, hub->activeElements);
  if (carrier) Bags(h, carrier->elements);
  return h.value();
}

void StateHasher::PhysicsStep(float /*dt*/) {
  last_ = HashGameState();
  ++steps_;
  if (onStep) onStep(steps_, last_);
}


