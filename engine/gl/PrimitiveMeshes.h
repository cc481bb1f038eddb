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

// Full: what the camera sees (24 segments round, 8 rings per hemisphere). Coarse: for shadow
// casting, where a silhouette a few texels wide shows no facets (12 segments, 3 rings).
enum class PrimitiveDetail : uint8_t { Full, Coarse };

// The shape of `type`; empty for PrimitiveType::None.
MeshData BuildPrimitive(PrimitiveType type, PrimitiveDetail detail = PrimitiveDetail::Full);

}  // namespace engine::gl
