/*
 * Builds each primitive mesh on the CPU and checks its geometry. A table of shapes with exact
 * bounds, plus generated coarser cuts of the round solids, feeds two parameterized suites: one
 * compares bounds, normals and winding, the other welds vertices and pairs up edges. Two plain
 * tests then measure how far the cuts stray from a true circle, check the detail chosen for a
 * radius, and fix which way the flat shapes face.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "engine/gl/PrimitiveMeshes.h"
#include "engine/math/Mathf.h"

using namespace engine;
using engine::gl::BuildPrimitive;
using engine::gl::MeshData;
using engine::gl::DetailForRadius;
using engine::gl::PrimitiveDetail;
using engine::gl::ProfileStray;
using engine::gl::RoundStray;

namespace {

struct ShapeCase {
  PrimitiveType type;
  const char* name;
  Vector3 min, max;
  bool closed;
  PrimitiveDetail round = PrimitiveDetail::Full, profile = PrimitiveDetail::Full;
};
void PrintTo(const ShapeCase& shape, std::ostream* os) {
  *os << shape.name;
}

// The order matters: entries 1 to 3 are the round solids that CoarserCuts copies, and the closed
// suite takes the first four. Insert a new shape only with those indices adjusted.
const ShapeCase kShapes[] = {
    {PrimitiveType::Cube, "Cube", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, true},
    {PrimitiveType::Sphere, "Sphere", {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}, true},
    {PrimitiveType::Capsule, "Capsule", {-0.5f, -1.f, -0.5f}, {0.5f, 1.f, 0.5f}, true},
    {PrimitiveType::Cylinder, "Cylinder", {-0.5f, -1.f, -0.5f}, {0.5f, 1.f, 0.5f}, true},
    {PrimitiveType::Plane, "Plane", {-5.f, 0.f, -5.f}, {5.f, 0.f, 5.f}, false},
    {PrimitiveType::Quad, "Quad", {-0.5f, -0.5f, 0.f}, {0.5f, 0.5f, 0.f}, false},
};
// Ordered from finest to coarsest, in step with kDetailNames. The choice test also casts a
// PrimitiveDetail to an index here, so the enumerators must number 0 to 3 in this order.
constexpr PrimitiveDetail kDetails[] = {PrimitiveDetail::Full, PrimitiveDetail::Medium, PrimitiveDetail::Coarse,
                                        PrimitiveDetail::Low};
constexpr const char* kDetailNames[] = {"Full", "Medium", "Coarse", "Low"};
// Every cut of the round solids the renderer draws keeps every property of the full ones.
std::vector<ShapeCase> CoarserCuts() {
  // A deque leaves its existing strings in place on push_back, so the c_str() pointers taken below
  // stay valid. A growing vector would move them, and a second call appends here too.
  static std::deque<std::string> names;  // the cases' names live as long as the cases
  std::vector<ShapeCase> cuts;
  for (const ShapeCase& solid : {kShapes[1], kShapes[2], kShapes[3]})
    for (int round = 0; round < 4; ++round)
      for (int profile = 0; profile < 4; ++profile) {
        // Full with Full is already in kShapes, and the cylinder is cut only round its axis. That
        // leaves 15 spheres, 15 capsules and 3 cylinders.
        if (round + profile == 0 || (solid.type == PrimitiveType::Cylinder && profile > 0)) continue;
        names.push_back(std::string(solid.name) + kDetailNames[round] + kDetailNames[profile]);
        ShapeCase cut = solid;
        cut.name = names.back().c_str();
        cut.round = kDetails[round];
        cut.profile = kDetails[profile];
        cuts.push_back(cut);
      }
  return cuts;
}

// Here t is the position of the triangle's first index, not the triangle's number. The result is
// not normalized: its length is twice the area, and swapping two corners flips its sign.
Vector3 FaceNormal(const MeshData& m, size_t t) {
  const Vector3 a = m.positions[m.indices[t]], b = m.positions[m.indices[t + 1]],
                c = m.positions[m.indices[t + 2]];
  return Vector3::Cross(b - a, c - a);
}

class PrimitiveShapes : public ::testing::TestWithParam<ShapeCase> {};
class ClosedPrimitiveShapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(PrimitiveShapes, HaveTheirSizeUnitNormalsAndOutwardClockwiseFaces) {
  const ShapeCase& shape = GetParam();
  const MeshData m = BuildPrimitive(shape.type, shape.round, shape.profile);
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
      // Flat shapes are left out because they lie in a plane through the origin, where this
      // product is zero.
      EXPECT_GT(Vector3::Dot(m.normals[i], m.positions[i]), 0.f) << i;
    }
  }
  for (int axis = 0; axis < 3; ++axis) {
    EXPECT_NEAR(lo[axis], shape.min[axis], 1e-5f) << axis;
    EXPECT_NEAR(hi[axis], shape.max[axis], 1e-5f) << axis;
  }
  for (size_t t = 0; t < m.indices.size(); t += 3) {
    // Must come before FaceNormal, which reads positions through these indices unchecked.
    for (size_t k = 0; k < 3; ++k) ASSERT_LT(m.indices[t + k], m.positions.size());
    const Vector3 face = FaceNormal(m, t);
    ASSERT_GT(face.magnitude(), 1e-7f) << "degenerate triangle " << t / 3;
    // Compares the winding with the stored normals at all three corners, so a triangle wound
    // backwards fails even when its normals are right.
    for (size_t k = 0; k < 3; ++k) EXPECT_GT(Vector3::Dot(face, m.normals[m.indices[t + k]]), 0.f) << t / 3;
  }
}

// A closed shape, with coincident vertices welded, uses every edge exactly once in each direction:
// no holes, no stray faces, and one consistent winding.
TEST_P(ClosedPrimitiveShapes, AreWatertight) {
  const ShapeCase& shape = GetParam();
  const MeshData m = BuildPrimitive(shape.type, shape.round, shape.profile);
  std::map<std::tuple<long, long, long>, int> welded;
  std::vector<int> weld(m.positions.size());
  for (size_t i = 0; i < m.positions.size(); ++i) {
    const Vector3 p = m.positions[i];
    // Rounds to a grid of 0.0001, so 0.5 becomes 5000 and tiny float differences along a seam
    // vanish.
    auto key = std::make_tuple(std::lround(p.x * 1e4f), std::lround(p.y * 1e4f), std::lround(p.z * 1e4f));
    // The size is read before the insertion, so a new point gets the next free number, while
    // emplace on a known point returns the number it already has.
    weld[i] = welded.emplace(key, static_cast<int>(welded.size())).first->second;
  }
  std::map<std::pair<int, int>, int> edges;
  // A triangle welded to 4, 7, 9 counts the edges 4-7, 7-9 and 9-4; its neighbour across the first
  // must supply 7-4.
  for (size_t t = 0; t < m.indices.size(); t += 3)
    for (size_t k = 0; k < 3; ++k) ++edges[{weld[m.indices[t + k]], weld[m.indices[t + (k + 1) % 3]]}];
  for (const auto& [edge, count] : edges) {
    EXPECT_EQ(count, 1) << "edge used twice the same way";
    // Uses find because operator[] would insert the missing edge with count 0 into the map being
    // walked.
    auto back = edges.find({edge.second, edge.first});
    EXPECT_TRUE(back != edges.end() && back->second == 1) << "open edge " << edge.first << "-" << edge.second;
  }
}

std::string ShapeName(const ::testing::TestParamInfo<ShapeCase>& shape) {
  return shape.param.name;
}
INSTANTIATE_TEST_SUITE_P(All, PrimitiveShapes, ::testing::ValuesIn(kShapes), ShapeName);
// The first four shapes are the solids.
INSTANTIATE_TEST_SUITE_P(Solids, ClosedPrimitiveShapes, ::testing::ValuesIn(kShapes, kShapes + 4), ShapeName);
INSTANTIATE_TEST_SUITE_P(Cuts, PrimitiveShapes, ::testing::ValuesIn(CoarserCuts()), ShapeName);
INSTANTIATE_TEST_SUITE_P(Cuts, ClosedPrimitiveShapes, ::testing::ValuesIn(CoarserCuts()), ShapeName);

// The angle between neighbouring vertices round the rim of a cylinder's top cap, in radians.
float RimStep(const MeshData& cylinder) {
  int rim = 0;
  for (size_t i = 0; i < cylinder.positions.size(); ++i) {
    const Vector3 p = cylinder.positions[i];
    // The normal test leaves out side wall vertices at the same positions, and 0.25 is the squared
    // radius. Each rim point must appear once in the cap: 24 of them give a step of 0.262.
    if (cylinder.normals[i].y > 0.99f && std::abs(p.x * p.x + p.z * p.z - 0.25f) < 1e-4f) ++rim;
  }
  return 2.f * Mathf::PI / static_cast<float>(rim);
}

// The strays the renderer chooses cuts by are those of the shapes it draws, and each coarser cut
// costs fewer triangles; the choice is the coarsest within the allowed stray.
TEST(PrimitiveMeshes, EachCutStraysAsItSaysAndTheChoiceIsTheCoarsestWithinTheAllowedStray) {
  for (int d = 0; d < 4; ++d) {
    const PrimitiveDetail detail = kDetails[d];
    const MeshData sphere = BuildPrimitive(PrimitiveType::Sphere, PrimitiveDetail::Full, detail);
    float lowest = 1.f;  // of the meridian's edge midpoints, from the centre (the radius is 0.5)
    std::vector<Vector3> meridian;
    for (const Vector3& p : sphere.positions)
      if (std::abs(p.z) < 1e-5f && p.x >= -1e-5f) meridian.push_back(p);
    // The half circle at z = 0, x >= 0 rises steadily from pole to pole, so sorting by height puts
    // neighbours along the outline next to each other.
    std::sort(meridian.begin(), meridian.end(), [](Vector3 a, Vector3 b) { return a.y < b.y; });
    for (size_t i = 0; i + 1 < meridian.size(); ++i)
      if ((meridian[i + 1] - meridian[i]).magnitude() > 1e-5f)
        lowest = std::min(lowest, ((meridian[i] + meridian[i + 1]) * 0.5f).magnitude() / 0.5f);
    EXPECT_NEAR(1.f - lowest, ProfileStray(detail), 1e-4f) << kDetailNames[d];
    const float step = RimStep(BuildPrimitive(PrimitiveType::Cylinder, detail));
    // The middle of a chord spanning an angle a lies at cos(a / 2) of the radius. A step of 15
    // degrees gives 0.9914, a stray of about 0.0086.
    EXPECT_NEAR(1.f - std::cos(step * 0.5f), RoundStray(detail), 1e-4f) << kDetailNames[d];
    if (d > 0) {
      for (PrimitiveType type : {PrimitiveType::Sphere, PrimitiveType::Capsule, PrimitiveType::Cylinder})
        EXPECT_LT(BuildPrimitive(type, detail).indices.size(), BuildPrimitive(type, kDetails[d - 1]).indices.size());
    }
  }
  // At radius 0 every product is 0, so the second check below passes only if the coarsest cut was
  // chosen.
  for (float radius : {0.f, 3.f, 9.f, 10.f, 20.f, 40.f, 90.f, 1e6f}) {
    const PrimitiveDetail chosen = DetailForRadius(radius, 0.75f, RoundStray);
    const int d = static_cast<int>(chosen);
    // Full is exempt from the upper limit, since there is nothing finer to fall back on; likewise
    // the last cut has no coarser one to rule out.
    if (d > 0) {
      EXPECT_LE(radius * RoundStray(chosen), 0.75f) << radius;
    }
    if (d < 3) {
      EXPECT_GT(radius * RoundStray(kDetails[d + 1]), 0.75f) << radius;
    }
  }
  // A radius that is not finite must give the finest cut.
  EXPECT_EQ(DetailForRadius(std::nanf(""), 0.75f, RoundStray), PrimitiveDetail::Full);
  EXPECT_EQ(DetailForRadius(INFINITY, 0.75f, ProfileStray), PrimitiveDetail::Full);
}

TEST(PrimitiveMeshes, FlatShapesFaceTheWayTheyAreDocumented) {
  // The shared suite only compares faces with their own normals, so a flat mesh with both reversed
  // would pass there. These signs pin the side: the plane faces +y, the quad -z.
  const MeshData plane = BuildPrimitive(PrimitiveType::Plane), quad = BuildPrimitive(PrimitiveType::Quad);
  for (size_t t = 0; t < plane.indices.size(); t += 3) EXPECT_GT(FaceNormal(plane, t).y, 0.f);
  for (size_t t = 0; t < quad.indices.size(); t += 3) EXPECT_LT(FaceNormal(quad, t).z, 0.f);
  EXPECT_TRUE(BuildPrimitive(PrimitiveType::None).positions.empty());
}

}  // namespace
