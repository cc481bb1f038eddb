/*
 * Builds the primitive shapes as indexed triangle meshes and checks their geometry against a table
 * of expected bounds. The table rows feed two parameterized suites: one takes all shapes and
 * checks size, normals and winding, the other takes the closed solids and checks that their
 * surfaces have no gaps. FaceNormal turns the index order of a triangle into a direction, and both
 * the winding checks and the flat-shape test rest on it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <ostream>
#include <tuple>

#include "engine/gl/PrimitiveMeshes.h"

using namespace engine;
using engine::gl::BuildPrimitive;
using engine::gl::MeshData;
using engine::gl::PrimitiveDetail;

namespace {

// One row of the tables below. `closed` switches on the check that normals point away from the
// origin, which a flat shape through the origin cannot pass: there the dot product is 0.
struct ShapeCase {
  PrimitiveType type;
  const char* name;
  Vector3 min, max;
  bool closed;
  // Comes last with a default, so the rows of kShapes can leave it out.
  PrimitiveDetail detail = PrimitiveDetail::Full;
};
// GoogleTest finds this overload by argument lookup and prints the shape's name in failures
// instead of the raw bytes of the struct.
void PrintTo(const ShapeCase& shape, std::ostream* os) {
  *os << shape.name;
}

const ShapeCase kShapes[] = {
    {PrimitiveType::Cube, "Cube", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, true},
    {PrimitiveType::Sphere, "Sphere", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, true},
    {PrimitiveType::Capsule, "Capsule", {-0.5f, -1.f, -0.5f}, {0.5f, 1.f, 0.5f}, true},
    {PrimitiveType::Cylinder, "Cylinder", {-0.5f, -1.f, -0.5f}, {0.5f, 1.f, 0.5f}, true},
    {PrimitiveType::Plane, "Plane", {-5.f, 0.f, -5.f}, {5.f, 0.f, 5.f}, false},
    {PrimitiveType::Quad, "Quad", {-0.5f, -0.5f, 0.f}, {0.5f, 0.5f, 0.f}, false},
};
// The shadow casters' coarser round shapes keep every property of the full ones.
const ShapeCase kCoarseSolids[] = {
    {PrimitiveType::Sphere, "CoarseSphere", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, true, PrimitiveDetail::Coarse},
    {PrimitiveType::Capsule, "CoarseCapsule", {-0.5f, -1.f, -0.5f}, {0.5f, 1.f, 0.5f}, true, PrimitiveDetail::Coarse},
    {PrimitiveType::Cylinder, "CoarseCylinder", {-0.5f, -1.f, -0.5f}, {0.5f, 1.f, 0.5f}, true,
     PrimitiveDetail::Coarse},
};

// The cross product is left unnormalized: its length is twice the triangle's area, so a degenerate
// one gives about zero. With x right, y up and the viewer on the -z side, the clockwise corners
// (0,0,0), (0,1,0), (1,0,0) give (0,0,-1), towards the viewer. `t` is the offset of the first
// index, not the triangle's number.
Vector3 FaceNormal(const MeshData& m, size_t t) {
  const Vector3 a = m.positions[m.indices[t]], b = m.positions[m.indices[t + 1]],
                c = m.positions[m.indices[t + 2]];
  return Vector3::Cross(b - a, c - a);
}

class PrimitiveShapes : public ::testing::TestWithParam<ShapeCase> {};
// A separate fixture, because the plane and the quad have open borders and would fail the edge
// test.
class ClosedPrimitiveShapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(PrimitiveShapes, HaveTheirSizeUnitNormalsAndOutwardClockwiseFaces) {
  const ShapeCase& shape = GetParam();
  const MeshData m = BuildPrimitive(shape.type, shape.detail);
  // These are ASSERTs because the loops below read positions[0], take indices in threes and use
  // one subscript for positions and normals.
  ASSERT_FALSE(m.indices.empty());
  ASSERT_EQ(m.indices.size() % 3, 0u);
  ASSERT_EQ(m.normals.size(), m.positions.size());

  Vector3 lo = m.positions[0], hi = m.positions[0];
  for (size_t i = 0; i < m.positions.size(); ++i) {
    lo = Vector3::Min(lo, m.positions[i]);
    hi = Vector3::Max(hi, m.positions[i]);
    EXPECT_NEAR(m.normals[i].magnitude(), 1.f, 1e-4f);
    // Every shape is convex around its origin, so its normals point away from it.
    if (shape.closed) {
      EXPECT_GT(Vector3::Dot(m.normals[i], m.positions[i]), 0.f) << i;
    }
  }
  // Bounds must match on both sides, so a shape that is too small fails as well as one that is too
  // large. A plane has lo.y and hi.y both 0.
  for (int axis = 0; axis < 3; ++axis) {
    EXPECT_NEAR(lo[axis], shape.min[axis], 1e-5f) << axis;
    EXPECT_NEAR(hi[axis], shape.max[axis], 1e-5f) << axis;
  }
  for (size_t t = 0; t < m.indices.size(); t += 3) {
    // Checked before FaceNormal, which subscripts positions with these indices unchecked.
    for (size_t k = 0; k < 3; ++k) ASSERT_LT(m.indices[t + k], m.positions.size());
    const Vector3 face = FaceNormal(m, t);
    // A triangle without area has no direction, so the comparison with the normals would mean
    // nothing.
    ASSERT_GT(face.magnitude(), 1e-7f) << "degenerate triangle " << t / 3;
    // Corner normals of round shapes differ from the flat face normal, so they only have to lie
    // within 90 degrees of it.
    for (size_t k = 0; k < 3; ++k) EXPECT_GT(Vector3::Dot(face, m.normals[m.indices[t + k]]), 0.f) << t / 3;
  }
}

// A closed shape, with coincident vertices welded, uses every edge exactly once in each direction:
// no holes, no stray faces, and one consistent winding.
TEST_P(ClosedPrimitiveShapes, AreWatertight) {
  const ShapeCase& shape = GetParam();
  const MeshData m = BuildPrimitive(shape.type, shape.detail);
  // Maps a rounded position to a vertex number. Vertices that share a place but differ in normal,
  // as at the corners of a cube, must become one, or their shared edges would look open.
  std::map<std::tuple<long, long, long>, int> welded;
  std::vector<int> weld(m.positions.size());
  for (size_t i = 0; i < m.positions.size(); ++i) {
    const Vector3 p = m.positions[i];
    // Rounds to steps of 0.0001, so 0.5 becomes 5000 and small float differences between
    // coincident vertices vanish.
    auto key = std::make_tuple(std::lround(p.x * 1e4f), std::lround(p.y * 1e4f), std::lround(p.z * 1e4f));
    // emplace leaves an existing entry alone and returns it, so a repeated position gets the
    // number of its first vertex; a new one gets the next free number.
    weld[i] = welded.emplace(key, static_cast<int>(welded.size())).first->second;
  }
  // Keys are directed edges. Triangle 0, 1, 2 adds 0-1, 1-2 and 2-0, the last through (k + 1) % 3;
  // the neighbour across 0-1 must then add 1-0.
  std::map<std::pair<int, int>, int> edges;
  for (size_t t = 0; t < m.indices.size(); t += 3)
    for (size_t k = 0; k < 3; ++k) ++edges[{weld[m.indices[t + k]], weld[m.indices[t + (k + 1) % 3]]}];
  for (const auto& [edge, count] : edges) {
    EXPECT_EQ(count, 1) << "edge used twice the same way";
    // A missing reverse edge means a hole, or a neighbour wound the other way.
    auto back = edges.find({edge.second, edge.first});
    EXPECT_TRUE(back != edges.end() && back->second == 1) << "open edge " << edge.first << "-" << edge.second;
  }
}

// GoogleTest accepts only letters, digits and underscores here, and names must be unique within
// one instantiation.
std::string ShapeName(const ::testing::TestParamInfo<ShapeCase>& shape) {
  return shape.param.name;
}
INSTANTIATE_TEST_SUITE_P(All, PrimitiveShapes, ::testing::ValuesIn(kShapes), ShapeName);
// The first four shapes are the solids.
INSTANTIATE_TEST_SUITE_P(Solids, ClosedPrimitiveShapes, ::testing::ValuesIn(kShapes, kShapes + 4), ShapeName);
INSTANTIATE_TEST_SUITE_P(Coarse, PrimitiveShapes, ::testing::ValuesIn(kCoarseSolids), ShapeName);
INSTANTIATE_TEST_SUITE_P(Coarse, ClosedPrimitiveShapes, ::testing::ValuesIn(kCoarseSolids), ShapeName);

TEST(PrimitiveMeshes, CoarseRoundShapesHaveFewerTriangles) {
  for (PrimitiveType type : {PrimitiveType::Sphere, PrimitiveType::Capsule, PrimitiveType::Cylinder})
    EXPECT_LT(BuildPrimitive(type, PrimitiveDetail::Coarse).indices.size(), BuildPrimitive(type).indices.size());
}

// The plane is seen from above (+y) and the quad from -z. None is a valid request that gives an
// empty mesh.
TEST(PrimitiveMeshes, FlatShapesFaceTheWayTheyAreDocumented) {
  const MeshData plane = BuildPrimitive(PrimitiveType::Plane), quad = BuildPrimitive(PrimitiveType::Quad);
  for (size_t t = 0; t < plane.indices.size(); t += 3) EXPECT_GT(FaceNormal(plane, t).y, 0.f);
  for (size_t t = 0; t < quad.indices.size(); t += 3) EXPECT_LT(FaceNormal(quad, t).z, 0.f);
  EXPECT_TRUE(BuildPrimitive(PrimitiveType::None).positions.empty());
}

}  // namespace
