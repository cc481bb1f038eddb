#pragma once
// The engine's own procedural clips, and the part names a model needs for them.
//
// A character built from primitives: child objects "Body", "Head", "ArmL", "ArmR", "LegL" and
// "LegR" (x right, y up, z forward; arms and legs hang down from their origin at the joint).
//   "CharacterIdle"   2 s, loops: breathing bob, slight arm sway.
//   "CharacterRun"    0.6 s, loops: legs and arms swing opposite ways, the body bobs and leans in.
//   "CharacterCheer"  1 s, loops: arms up and waving, hopping.
//   "CharacterSlump"  1.2 s, holds its end: the body sags forward, head and arms drop.
// A belt: children "Ridge0" to "Ridge7" laid out in a row along local z at even spacing.
//   "BeltScroll"      1 s, loops: every ridge moves one spacing towards Ridge7 per loop, the last
//                     one wrapping round to the first place, so the surface seems to run on (a
//                     negative animator speed runs it the other way).

#include <array>

namespace engine::BuiltinClips {

inline constexpr const char* kCharacterIdle = "CharacterIdle";
inline constexpr const char* kCharacterRun = "CharacterRun";
inline constexpr const char* kCharacterCheer = "CharacterCheer";
inline constexpr const char* kCharacterSlump = "CharacterSlump";
inline constexpr const char* kBeltScroll = "BeltScroll";

inline constexpr std::array<const char*, 6> kCharacterParts = {"Body", "Head", "ArmL", "ArmR", "LegL", "LegR"};
inline constexpr std::array<const char*, 8> kBeltRidges = {"Ridge0", "Ridge1", "Ridge2", "Ridge3",
                                                           "Ridge4", "Ridge5", "Ridge6", "Ridge7"};

}  // namespace engine::BuiltinClips
