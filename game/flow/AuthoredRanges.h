#pragma once
// The valid values of every tuning field a designer authors in a level or the game's scene, in
// one table. Each type's registration attaches its line as the field's Range or OneOf, so the
// scene reader refuses a value outside it before anything is built, the level check judges a
// built level by the same lines, and `beltway --dump-types` (docs/format.md) lists them.
//
// The bounds keep every level one that ends: times and speeds finite and positive, counts small
// enough to build in a moment, the belt slow enough for a bag to be caught.

#include <string>
#include <vector>

#include "engine/data/TypeRegistry.h"
#include "game/hall/Colors.h"

namespace authored {

struct Range {
  double min, max;  ///< both included; the value must also be finite
};

// LevelObject: the level's tuning.
inline constexpr Range kSpawnTime{0.1, 10.0};  ///< seconds between two bag releases
// Belt advance per physics step of 0.02 s. At most 0.06 (3 units a second) keeps a bag on the
// 16-unit belt for 5 s or more, which the carrier needs to reach it.
inline constexpr Range kBeltSpeed{0.005, 0.06};
inline constexpr Range kPlayerSpeed{0.05, 1.0};  ///< the carrier's step per physics step

// Section: one collector section.
inline constexpr int kMaxPassengerCount = 100;  ///< bags made per section (passengers: 2 fewer)
inline constexpr Range kPassengerCount{0, kMaxPassengerCount};
inline constexpr Range kLineDistance{0.5, 10.0};  ///< world units between two passengers in a queue

// Human: the carrier's hand-over timing and stack.
inline constexpr Range kCollectTime{0.01, 10.0};  ///< seconds of a pickup tween
inline constexpr Range kThrowTime{0.01, 10.0};    ///< seconds between two hand-overs
inline constexpr Range kElementLimit{0, 1000};    ///< bags the carrier may hold, less one

// ElementSpawner: the strength of a release's push and spin.
inline constexpr Range kSpawnForce{0.0, 10000.0};

// A section reaches the carrier when its origin lies within this distance (half the 3 x 3 pad
// around it) of the carrier's floor rectangle, `Player::limits`.
inline constexpr float kSectionReach = 1.5f;

// The colour keys a bag's or a section's `color` may name.
inline std::vector<std::string> ColourKeys() {
  return {hall::kColourTags.begin(), hall::kColourTags.end()};
}

// A line of the table as a field's attributes.
inline engine::FieldAttributes Allowed(Range range) {
  return engine::attr::Range(range.min, range.max);
}
inline engine::FieldAttributes AllowedColours() {
  return engine::attr::OneOf(ColourKeys());
}

}  // namespace authored
