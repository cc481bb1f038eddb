/*
 * Defines the built-in clips as functions of phase and registers them with their part lists. Each
 * function computes its offsets from the rest pose, never from the previous frame, so a pose
 * depends on phase alone and nothing drifts. The spans follow the order of the registered part
 * names, which is how an index finds its part.
 */
#include "engine/animation/BuiltinClips.h"

#include <cmath>

#include "engine/animation/AnimationClip.h"
#include "engine/math/Mathf.h"

namespace engine {
namespace {

constexpr float kTwoPi = 2.f * Mathf::PI;

// Indices into kCharacterParts.
enum Part { kBody, kHead, kArmL, kArmR, kLegL, kLegR };

std::vector<std::string> Names(const auto& parts) { return {parts.begin(), parts.end()}; }

// The rest rotation turned further by Euler angles (degrees) in the part's own frame.
Quaternion Turned(const PartPose& rest, float x, float y, float z) {
  return rest.rotation * Quaternion::Euler(x, y, z);
}

// Sets only y, so x and z keep the rest values the pose was filled with.
void Lift(PartPose& pose, const PartPose& rest, float dy) { pose.position.y = rest.position.y + dy; }

// At phase 0.25, s is 1: the body is up 0.03 and the arms stand at -6 and 6 degrees. The head's
// 0.5 radian offset makes its nod peak about 0.08 of a loop before the body does. The legs stay at
// rest.
void Idle(float phase, std::span<const PartPose> rest, std::span<PartPose> pose) {
  const float s = std::sin(kTwoPi * phase);
  Lift(pose[kBody], rest[kBody], 0.03f * s);
  pose[kHead].rotation = Turned(rest[kHead], 3.f * std::sin(kTwoPi * phase + 0.5f), 0.f, 0.f);
  pose[kArmL].rotation = Turned(rest[kArmL], 0.f, 0.f, -4.f - 2.f * s);
  pose[kArmR].rotation = Turned(rest[kArmR], 0.f, 0.f, 4.f + 2.f * s);
}

void Run(float phase, std::span<const PartPose> rest, std::span<PartPose> pose) {
  const float swing = std::sin(kTwoPi * phase);
  // The absolute value gives two bobs per loop, one for each leg's swing. At phase 0.25 LegL is at
  // 35 degrees and LegR at -35, with ArmL at -30 and ArmR at 30.
  Lift(pose[kBody], rest[kBody], 0.06f * std::fabs(swing));
  pose[kBody].rotation = Turned(rest[kBody], 8.f, 0.f, 0.f);
  pose[kHead].rotation = Turned(rest[kHead], -4.f, 0.f, 0.f);
  pose[kLegL].rotation = Turned(rest[kLegL], 35.f * swing, 0.f, 0.f);
  pose[kLegR].rotation = Turned(rest[kLegR], -35.f * swing, 0.f, 0.f);
  pose[kArmL].rotation = Turned(rest[kArmL], -30.f * swing, 0.f, 0.f);
  pose[kArmR].rotation = Turned(rest[kArmR], 30.f * swing, 0.f, 0.f);
}

void Cheer(float phase, std::span<const PartPose> rest, std::span<PartPose> pose) {
  const float hop = std::fabs(std::sin(kTwoPi * phase));
  // Twice the base frequency, so the arms wave twice per loop. ArmL moves between -165 and -135
  // degrees, and ArmR mirrors it.
  const float wave = 15.f * std::sin(2.f * kTwoPi * phase);
  Lift(pose[kBody], rest[kBody], 0.25f * hop);
  pose[kHead].rotation = Turned(rest[kHead], -10.f, 0.f, 0.f);
  pose[kArmL].rotation = Turned(rest[kArmL], 0.f, 0.f, -150.f + wave);
  pose[kArmR].rotation = Turned(rest[kArmR], 0.f, 0.f, 150.f - wave);
  pose[kLegL].rotation = Turned(rest[kLegL], 0.f, 0.f, -5.f * hop);
  pose[kLegR].rotation = Turned(rest[kLegR], 0.f, 0.f, 5.f * hop);
}

void Slump(float phase, std::span<const PartPose> rest, std::span<PartPose> pose) {
  // Phase 0.25 gives about 0.16, 0.5 gives 0.5 and 1 gives 1, with no slope at either end, so the
  // motion stops softly on the pose that is then held.
  const float k = phase * phase * (3.f - 2.f * phase);  // eases in and settles
  Lift(pose[kBody], rest[kBody], -0.12f * k);
  pose[kBody].rotation = Turned(rest[kBody], 18.f * k, 0.f, 0.f);
  pose[kHead].rotation = Turned(rest[kHead], 30.f * k, 0.f, 0.f);
  pose[kArmL].rotation = Turned(rest[kArmL], 12.f * k, 0.f, -3.f * k);
  pose[kArmR].rotation = Turned(rest[kArmR], 12.f * k, 0.f, 3.f * k);
  pose[kLegL].rotation = Turned(rest[kLegL], -6.f * k, 0.f, 0.f);
  pose[kLegR].rotation = Turned(rest[kLegR], -6.f * k, 0.f, 0.f);
}

void Scroll(float phase, std::span<const PartPose> rest, std::span<PartPose> pose) {
  const int n = static_cast<int>(rest.size());
  const float first = rest[0].position.z;
  // Signed, so a row laid out towards negative z also scrolls towards its last ridge. Only the two
  // end ridges are measured, so the row must be even, and n must be at least 2.
  const float spacing = (rest[n - 1].position.z - first) / static_cast<float>(n - 1);
  if (std::fabs(spacing) < 1e-6f) return;  // not laid out as a row: nothing to scroll
  for (int i = 0; i < n; ++i) {
    // Place along the row in ridge spacings, moved on by the phase and wrapped round the row.
    float place = std::fmod((rest[i].position.z - first) / spacing + phase, static_cast<float>(n));
    // fmod keeps the sign of its first argument, so a ridge lying before the first one would give
    // a negative place.
    if (place < 0.f) place += static_cast<float>(n);
    // With spacing 0.5 and phase 0.25, Ridge2 is at place 2.25, which is 1.125 past the first. At
    // phase 1 each ridge has reached its neighbour's place and Ridge7 goes from 8 to 0, so
    // restarting the phase does not show.
    pose[i].position.z = first + place * spacing;
  }
}

}  // namespace

void RegisterBuiltinClips() {
  using namespace BuiltinClips;
  // The pose functions rely on these lists for their span sizes: six entries for the character and
  // eight for the belt.
  const std::vector<std::string> character = Names(kCharacterParts);
  AnimationClips::Register({kCharacterIdle, 2.f, true, character, &Idle});
  AnimationClips::Register({kCharacterRun, 0.6f, true, character, &Run});
  AnimationClips::Register({kCharacterCheer, 1.f, true, character, &Cheer});
  AnimationClips::Register({kCharacterSlump, 1.2f, false, character, &Slump});
  AnimationClips::Register({kBeltScroll, 1.f, true, Names(kBeltRidges), &Scroll});
}

}  // namespace engine
