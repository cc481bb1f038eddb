/*
 * Turns the live scene into flat arrays for drawing, starting afresh on each Build. Gather filters
 * one renderer at a time, refreshes the instance record kept on the renderer itself and queues a
 * pointer to it in the opaque or transparent pending list. Build then sorts both lists, and Group
 * copies the records into one shared instance array while cutting it into batches. Sorting must
 * come before grouping, because Group merges neighbours only. Particles bypass all this and are
 * appended as finished world-space triangles.
 */
#include "engine/render/DrawList.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Mathf.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Shader.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Transform.h"

namespace engine {

namespace {

uint8_t Byte(float v) {
  return static_cast<uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f));
}

// 1 / s, with s kept at least 1e-6 from 0 (a flattened object keeps finite normals).
float SafeInverse(float s) {
  constexpr float kTiny = 1e-6f;
  if (std::fabs(s) < kTiny) s = s < 0.f ? -kTiny : kTiny;
  return 1.f / s;
}

// The property ids are looked up once and kept in statics, since this runs for every gathered
// renderer on every frame. An empty material list or a null first entry draws white rather than
// hiding the object.
Color SurfaceColor(const Renderer& renderer) {
  static const int baseColor = Shader::PropertyToID("_BaseColor");
  static const int color = Shader::PropertyToID("_Color");
  if (renderer.sharedMaterials.empty()) return Color::white();
  const Material* material = renderer.sharedMaterials.front().get();
  if (!material) return Color::white();
  if (material->HasProperty(baseColor)) return material->GetColor(baseColor);
  if (material->HasProperty(color)) return material->GetColor(color);
  return Color::white();
}

// The newest pose version along the chain: unchanged means the world pose is unchanged.
uint64_t ChainVersion(const Transform& t) {
  uint64_t version = 0;
  for (const Transform* at = &t; at; at = at->parent()) version = std::max(version, at->poseVersion());
  return version;
}

// Sort key that puts equal shapes side by side. Primitives keep their small enum value, while
// meshes are lifted by 2^32, so mesh 5 becomes 4294967301 and cannot collide with a primitive of
// value 5.
int64_t Order(const ShapeKey& key) {
  return key.primitive != PrimitiveType::None ? static_cast<int64_t>(key.primitive)
                                              : (int64_t{1} << 32) + key.meshId;
}

}  // namespace

// Starting capacities only; the vectors grow past them when a scene needs it. The particle buffer
// begins with room for 2048 squares of six vertices each.
DrawList::DrawList() {
  opaquePending_.reserve(1024);
  transparentPending_.reserve(256);
  instances_.reserve(1024);
  opaque_.reserve(64);
  transparent_.reserve(64);
  particles_.reserve(6 * 2048);
}

bool DrawList::Build() {
  // Everything is emptied before the camera check, so an early false leaves no data from the
  // previous frame. clear() keeps the capacity for reuse.
  opaquePending_.clear();
  transparentPending_.clear();
  instances_.clear();
  opaque_.clear();
  transparent_.clear();
  particles_.clear();
  camera_ = Engine::HasCurrent() ? Camera::main() : nullptr;
  light_ = nullptr;
  if (!camera_) return false;
  light_ = Light::main();
  const Transform& eye = camera_->transform();
  const Vector3 eyePosition = eye.position();

  Engine& engine = Engine::Current();
  for (Component* c : engine.LiveComponents(LiveKind::MeshRenderer)) {
    const auto& r = static_cast<const MeshRenderer&>(*c);
    Gather(r, r.primitive, r.mesh.get(), eyePosition);
  }
  // Skinned renderers have no primitive of their own, so None is passed and Gather falls back to
  // the one their mesh may name.
  for (Component* c : engine.LiveComponents(LiveKind::SkinnedMeshRenderer)) {
    const auto& r = static_cast<const SkinnedMeshRenderer&>(*c);
    Gather(r, PrimitiveType::None, r.sharedMesh.get(), eyePosition);
  }
  // Opaque objects are grouped by shape and winding (their order does not matter with depth
  // testing); transparent ones stay far to near.
  std::sort(opaquePending_.begin(), opaquePending_.end(), [](const Pending& a, const Pending& b) {
    const int64_t oa = Order(a.shape), ob = Order(b.shape);
    return oa != ob ? oa < ob : a.mirrored < b.mirrored;
  });
  // Blending needs what lies behind to be drawn first. The distance is taken to each object's
  // position, not to its triangles.
  std::sort(transparentPending_.begin(), transparentPending_.end(),
            [](const Pending& a, const Pending& b) { return a.distance > b.distance; });
  // Both calls append to the same instance array, opaque first, so transparent batches start where
  // the opaque slices end.
  Group(opaquePending_, opaque_);
  Group(transparentPending_, transparent_);
  GatherParticles(eye.rotation());
  return true;
}

void DrawList::Gather(const Renderer& r, PrimitiveType primitive, Mesh* mesh, Vector3 eye) {
  if (r.destroyRequested()) return;
  ShapeKey shape;
  // The renderer's own primitive wins; otherwise a mesh that stands for a built-in shape is keyed
  // as that primitive, so it batches with renderers naming the primitive directly.
  if (primitive == PrimitiveType::None && mesh) primitive = mesh->primitive;
  if (primitive != PrimitiveType::None) {
    shape.primitive = primitive;
  } else {
    if (!mesh || mesh->triangles.empty()) return;
    shape.mesh = mesh;
    shape.meshId = mesh->GetInstanceID();
  }
  const Color color = SurfaceColor(r);
  // Fully transparent objects leave here, before any matrix work is spent on them.
  if (color.a <= 0.f) return;

  Renderer::DrawCache& cache = r.drawCache_;
  const Transform& t = r.transform();
  const uint64_t version = ChainVersion(t);
  // The transform's address is compared along with the version, so a record made for another
  // transform is not reused.
  if (cache.transform != &t || cache.poseVersion != version) {
    cache.transform = &t;
    cache.poseVersion = version;
    const Transform::WorldPose pose = t.worldPose();
    const Vector3 position = pose.position, scale = pose.scale;
    const Quaternion q = pose.rotation.normalized();
    const Vector3 axes[3] = {q * Vector3::right(), q * Vector3::up(), q * Vector3::forward()};
    const float s[3] = {scale.x, scale.y, scale.z};
    float* model = cache.instance.model;
    float* normal = cache.instance.normal;
    for (int c = 0; c < 3; ++c) {
      // The model is rotation times scale, so its inverse-transpose is the same rotation with each
      // axis divided by its scale. A scale of 2 along x gives a model column of length 2 and a
      // normal column of length 0.5, which keeps normals perpendicular on stretched surfaces.
      const Vector3 m = axes[c] * s[c], n = axes[c] * SafeInverse(s[c]);
      model[c * 4 + 0] = m.x, model[c * 4 + 1] = m.y, model[c * 4 + 2] = m.z, model[c * 4 + 3] = 0.f;
      normal[c * 3 + 0] = n.x, normal[c * 3 + 1] = n.y, normal[c * 3 + 2] = n.z;
    }
    model[12] = position.x, model[13] = position.y, model[14] = position.z, model[15] = 1.f;
    // The 3 x 3 part's determinant (column-major: element (row, col) is model[col * 4 + row]).
    auto at = [model](int row, int col) { return model[col * 4 + row]; };
    const float determinant = at(0, 0) * (at(1, 1) * at(2, 2) - at(1, 2) * at(2, 1)) -
                              at(0, 1) * (at(1, 0) * at(2, 2) - at(1, 2) * at(2, 0)) +
                              at(0, 2) * (at(1, 0) * at(2, 1) - at(1, 1) * at(2, 0));
    // A negative determinant means an odd number of negative scales: (-1, 1, 1) mirrors, (-1, -1,
    // 1) is merely a turn.
    cache.mirrored = determinant < 0.f;
    cache.position = position;
  }
  // Written outside the cached part, because a material's colour can change while the pose stays
  // the same.
  cache.instance.color[0] = color.r, cache.instance.color[1] = color.g, cache.instance.color[2] = color.b,
  cache.instance.color[3] = color.a;
  // The distance is computed anew even for a cached pose, since the eye may have moved. The
  // pointer refers to the renderer's own record, which Group reads later in the same Build.
  const Pending p{shape, cache.mirrored, Vector3::Distance(cache.position, eye), &cache.instance};
  (color.a >= 1.f ? opaquePending_ : transparentPending_).push_back(p);
}

void DrawList::Group(std::vector<Pending>& pending, std::vector<DrawBatch>& out) {
  for (const Pending& p : pending) {
    // A batch ends where shape or winding changes. Sorted shapes A, A, B give the slices (first 0,
    // count 2) and (first 2, count 1); the transparent order A, B, A needs three batches, as
    // merging the two A's would break the depth order.
    if (out.empty() || !(out.back().shape == p.shape) || out.back().mirrored != p.mirrored)
      out.push_back({p.shape, p.mirrored, static_cast<int>(instances_.size()), 0});
    instances_.push_back(*p.instance);
    ++out.back().count;
  }
}

void DrawList::GatherParticles(Quaternion eye) {
  // The camera's axes serve all squares, so they lie parallel to the image plane rather than each
  // turning towards the eye point.
  const Vector3 right = eye * Vector3::right(), up = eye * Vector3::up();
  for (Component* c : Engine::Current().LiveComponents(LiveKind::ParticleSystem)) {
    const auto& system = static_cast<const ParticleSystem&>(*c);
    if (system.destroyRequested()) continue;
    for (const Particle& p : system.particles()) {
      const float half = p.size * 0.5f, angle = p.rotation * Mathf::Deg2Rad;
      // The half size is folded into the sine and cosine, so a and b are half-edges: size 2 at
      // angle 0 gives a = right and b = up, with corners one unit out along each.
      const float cosine = std::cos(angle) * half, sine = std::sin(angle) * half;
      // The square's corners, turned about the view axis.
      const Vector3 a = right * cosine + up * sine, b = right * -sine + up * cosine;
      const Vector3 corners[4] = {p.position - a - b, p.position + a - b, p.position + a + b, p.position - a + b};
      ParticleVertex v{};
      v.color[0] = Byte(p.color.r), v.color[1] = Byte(p.color.g), v.color[2] = Byte(p.color.b),
      v.color[3] = Byte(p.color.a);
      // Two triangles share the diagonal from corner 0 to corner 2, which makes six vertices per
      // particle; particleQuads() divides by that number.
      for (int i : {0, 1, 2, 0, 2, 3}) {
        v.position = corners[i];
        particles_.push_back(v);
      }
    }
  }
}

}  // namespace engine
