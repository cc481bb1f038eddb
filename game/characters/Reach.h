#pragma once
// Reach: whether a runner, kept inside its `limits` rectangle, can ever touch a collider that
// stands still where it is. Used to tell a bag at rest where no carrier can go (on the belt's far
// rail, behind the belt's head, beyond the queues) from one that can still be picked up.
//
// The test is horizontal and errs toward "reachable": the runner's side reach is the widest of its
// own solid colliders measured from its origin in any facing (a capsule along y: its radius plus
// its centre's offset), and the collider's footprint is its world-aligned bounding box. A
// collider counts as out of reach only when that footprint lies farther than the side reach (plus
// kReachSlack) from the rectangle. Units: world units. Allocates nothing.

namespace engine {
class Collider;
}
class Player;

// Extra distance, in world units, a footprint must keep from the carrier's reach to count as out
// of it: a contact solver lets bodies sink into each other by a few hundredths.
inline constexpr float kReachSlack = 0.05f;

// How far the runner's own enabled, solid colliders reach sideways from its origin.
float SideReach(const Player& runner);
// Whether `target` lies out of the reach of `runner` anywhere inside its `limits`.
bool OutOfReach(const Player& runner, const engine::Collider& target);
