#pragma once
// The built-in shapes a mesh or a mesh renderer can name instead of carrying vertices. The window
// generates them; their sizes, in local units around the object's origin:
//   Cube      1 x 1 x 1.
//   Sphere    diameter 1.
//   Capsule   radius 0.5, height 2 along y (hemispheres included).
//   Cylinder  radius 0.5, height 2 along y, capped.
//   Plane     10 x 10 in x and z, facing +y.
//   Quad      1 x 1 in x and y, facing -z (towards a camera that looks along +z).

#include <cstdint>

namespace engine {

enum class PrimitiveType : uint8_t { None, Cube, Sphere, Capsule, Cylinder, Plane, Quad };

}  // namespace engine
