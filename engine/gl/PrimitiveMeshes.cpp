#include "engine/gl/PrimitiveMeshes.h"

#include <cmath>
#include <cstddef>

#include "engine/math/Mathf.h"

namespace engine::gl {

namespace {

constexpr float kRadius = 0.5f;

struct Tessellation {
  int segments;  // around the y axis
  int capRings;  // per hemisphere, pole to equator
};
// By PrimitiveDetail.
constexpr int kSegments[kPrimitiveDetails] = {24, 16, 12, 8};
constexpr int kCapRings[kPrimitiveDetails] = {8, 4, 3, 2};

uint32_t AddVertex(MeshData& mesh, Vector3 position, Vector3 normal) {
  mesh.positions.push_back(position);
  mesh.normals.push_back(normal.normalized());
  return static_cast<uint32_t>(mesh.positions.size() - 1);
}

// A triangle, wound so that its face points the way its vertices' normals do.
void AddTriangle(MeshData& mesh, uint32_t a, uint32_t b, uint32_t c) {
  const Vector3& pa = mesh.positions[a];
  Vector3 face = Vector3::Cross(mesh.positions[b] - pa, mesh.positions[c] - pa);
  Vector3 normal = mesh.normals[a] + mesh.normals[b] + mesh.normals[c];
  if (Vector3::Dot(face, normal) < 0.f) std::swap(b, c);
  mesh.indices.insert(mesh.indices.end(), {a, b, c});
}

// A flat rectangle centred on `center`, spanning ±u and ±v, facing `normal`.
void AddQuad(MeshData& mesh, Vector3 center, Vector3 u, Vector3 v, Vector3 normal) {
  uint32_t a = AddVertex(mesh, center - u - v, normal);
  uint32_t b = AddVertex(mesh, center + u - v, normal);
  uint32_t c = AddVertex(mesh, center + u + v, normal);
  uint32_t d = AddVertex(mesh, center - u + v, normal);
  AddTriangle(mesh, a, b, c);
  AddTriangle(mesh, a, c, d);
}

// A point of the profile of a shape of revolution about y: its distance from the axis, height and
// the normal's radial and vertical parts.
struct ProfilePoint {
  float radius, y, normalRadial, normalY;
};

// Sweeps the profile (top to bottom) round the y axis. Rings of radius 0 are poles: they get one
// triangle per segment instead of a quad, so no triangle is degenerate.
void AddRevolution(MeshData& mesh, const std::vector<ProfilePoint>& profile, int segments) {
  const uint32_t first = static_cast<uint32_t>(mesh.positions.size());
  const uint32_t ring = segments + 1;  // the seam's vertex is repeated to close the ring
  for (const ProfilePoint& p : profile)
    for (int s = 0; s <= segments; ++s) {
      float angle = 2.f * Mathf::PI * static_cast<float>(s % segments) / segments;
      float cx = std::cos(angle), cz = std::sin(angle);
      AddVertex(mesh, {p.radius * cx, p.y, p.radius * cz},
                {p.normalRadial * cx, p.normalY, p.normalRadial * cz});
    }
  for (size_t r = 0; r + 1 < profile.size(); ++r) {
    const bool topPole = profile[r].radius <= 0.f, bottomPole = profile[r + 1].radius <= 0.f;
    for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
      uint32_t a = first + static_cast<uint32_t>(r) * ring + s, b = a + 1;
      uint32_t c = a + ring, d = c + 1;
      if (!topPole) AddTriangle(mesh, a, b, d);
      if (!bottomPole) AddTriangle(mesh, a, d, c);
    }
  }
}

// A flat disc at height y facing up (+1) or down (-1).
void AddDisc(MeshData& mesh, float y, float facing, int segments) {
  const Vector3 normal(0.f, facing, 0.f);
  uint32_t center = AddVertex(mesh, {0.f, y, 0.f}, normal);
  uint32_t first = static_cast<uint32_t>(mesh.positions.size());
  for (int s = 0; s < segments; ++s) {
    float angle = 2.f * Mathf::PI * static_cast<float>(s) / segments;
    AddVertex(mesh, {kRadius * std::cos(angle), y, kRadius * std::sin(angle)}, normal);
  }
  for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s)
    AddTriangle(mesh, center, first + s, first + (s + 1) % segments);
}

// Quarter circles of a sphere of kRadius centred at height `centerY`, from the pole to the equator
// (top) or from the equator to the pole (bottom).
void AppendHemisphere(std::vector<ProfilePoint>& profile, float centerY, bool top, int capRings) {
  for (int i = 0; i <= capRings; ++i) {
    float t = static_cast<float>(top ? i : capRings - i) / capRings;  // 0 at the pole, 1 at the equator
    float polar = t * Mathf::PI * 0.5f;
    float radial = std::sin(polar), vertical = std::cos(polar) * (top ? 1.f : -1.f);
    profile.push_back({kRadius * radial, centerY + kRadius * vertical, radial, vertical});
  }
}

}  // namespace

MeshData BuildPrimitive(PrimitiveType type, PrimitiveDetail round, PrimitiveDetail along) {
  const Tessellation t{kSegments[static_cast<size_t>(round)], kCapRings[static_cast<size_t>(along)]};
  MeshData mesh;
  switch (type) {
    case PrimitiveType::None:
      break;
    case PrimitiveType::Cube: {
      const Vector3 axes[3] = {Vector3::right(), Vector3::up(), Vector3::forward()};
      for (int a = 0; a < 3; ++a)
        for (float sign : {1.f, -1.f}) {
          Vector3 n = axes[a] * sign;
          AddQuad(mesh, n * 0.5f, axes[(a + 1) % 3] * 0.5f, axes[(a + 2) % 3] * 0.5f, n);
        }
      break;
    }
    case PrimitiveType::Sphere: {
      std::vector<ProfilePoint> profile;
      AppendHemisphere(profile, 0.f, true, t.capRings);
      profile.pop_back();  // the equator once
      AppendHemisphere(profile, 0.f, false, t.capRings);
      AddRevolution(mesh, profile, t.segments);
      break;
    }
    case PrimitiveType::Capsule: {
      std::vector<ProfilePoint> profile;
      AppendHemisphere(profile, 0.5f, true, t.capRings);
      AppendHemisphere(profile, -0.5f, false, t.capRings);
      AddRevolution(mesh, profile, t.segments);
      break;
    }
    case PrimitiveType::Cylinder:
      AddRevolution(mesh, {{kRadius, 1.f, 1.f, 0.f}, {kRadius, -1.f, 1.f, 0.f}}, t.segments);
      AddDisc(mesh, 1.f, 1.f, t.segments);
      AddDisc(mesh, -1.f, -1.f, t.segments);
      break;
    case PrimitiveType::Plane:
      AddQuad(mesh, Vector3::zero(), Vector3(5.f, 0.f, 0.f), Vector3(0.f, 0.f, 5.f), Vector3::up());
      break;
    case PrimitiveType::Quad:
      AddQuad(mesh, Vector3::zero(), Vector3(0.5f, 0.f, 0.f), Vector3(0.f, 0.5f, 0.f), Vector3::back());
      break;
  }
  return mesh;
}

float RoundStray(PrimitiveDetail detail) {
  return 1.f - std::cos(Mathf::PI / static_cast<float>(kSegments[static_cast<size_t>(detail)]));
}

float ProfileStray(PrimitiveDetail detail) {
  return 1.f - std::cos(Mathf::PI / (4.f * static_cast<float>(kCapRings[static_cast<size_t>(detail)])));
}

PrimitiveDetail DetailForRadius(float radius, float maxStray, float (*stray)(PrimitiveDetail)) {
  if (!std::isfinite(radius)) return PrimitiveDetail::Full;
  for (int d = kPrimitiveDetails - 1; d > 0; --d) {
    const auto detail = static_cast<PrimitiveDetail>(d);
    if (radius * stray(detail) <= maxStray) return detail;
  }
  return PrimitiveDetail::Full;
}

}  // namespace engine::gl
