#pragma once
// The built-in shapes (engine/render/PrimitiveType.h) as triangle lists with per-vertex normals.
//
// Winding: seen from outside, a triangle's corners run clockwise in the engine's left-handed
// space, so Cross(b - a, c - a) points out of the shape (the renderer culls with front faces
// GL_CW). Normals are unit length and point outwards; flat faces (cube faces, cylinder caps)
// have their own vertices so edges stay sharp. No GL here: tests check the shapes headless.

#include <cstdint>
#include <vector>

#include "engine/math/Vector3.h"
#include "engine/render/PrimitiveType.h"

namespace engine::gl {

struct MeshData {
  std::vector<Vector3> positions;
  std::vector<Vector3> normals;   ///< one per position
  std::vector<uint32_t> indices;  ///< three per triangle
};

// How finely a round shape (sphere, capsule, cylinder) is cut, finest first: round the y axis in
// 24, 16, 12 or 8 segments, and along a hemisphere's profile, pole to equator, in 8, 4, 3 or 2
// rings. Full is the shape as authored, for one seen up close; the coarser cuts serve ones that
// cover fewer pixels or texels, where their facets cannot show. Flat shapes have one cut.
enum class PrimitiveDetail : uint8_t { Full, Medium, Coarse, Low };
inline constexpr int kPrimitiveDetails = 4;

// The shape of `type`, cut by `round` round the y axis and by `profile` along it; empty for
// PrimitiveType::None.
MeshData BuildPrimitive(PrimitiveType type, PrimitiveDetail round, PrimitiveDetail profile);
inline MeshData BuildPrimitive(PrimitiveType type, PrimitiveDetail detail = PrimitiveDetail::Full) {
  return BuildPrimitive(type, detail, detail);
}

// How far a curve of radius 1 cut at `detail` strays inside the true one at most: 1 - cos(half
// the angle between neighbouring vertices), round the axis or along the profile.
float RoundStray(PrimitiveDetail detail);
float ProfileStray(PrimitiveDetail detail);

// The coarsest detail whose cut of a curve of `radius` (pixels or shadow-map texels, as drawn)
// strays by at most `maxStray` of the same units, by `stray` (RoundStray or ProfileStray). Full
// for anything larger, and for a radius that is not a finite number.
PrimitiveDetail DetailForRadius(float radius, float maxStray, float (*stray)(PrimitiveDetail));

}  // namespace engine::gl
