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

// Sort key that puts equal shapes side by side. Primitives keep their small enum value, while
// meshes are lifted by 2^32, so mesh 5 becomes 4294967301 and cannot collide with a primitive of
// value 5.
int64_t Order(const ShapeKey& key) {
  return key.primitive != PrimitiveType::None ? static_cast<int64_t>(key.primitive)
                                              : (int64_t{1} << 32) + key.meshId;
}

constexpr size_t kFirstBucketSlots = 64;  // a power of two; grows only with the distinct shapes

// A bucket's place in a table of `mask` + 1 slots, where probing for it starts.
size_t FirstSlot(const ShapeKey& shape, bool mirrored, size_t mask) {
  const uint64_t key = (static_cast<uint64_t>(Order(shape)) << 1) | (mirrored ? 1u : 0u);
  return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 40) & mask;
}

// Renderers, their transforms and their material lists lie wherever the heap put them, and each
// one read is a chain of misses (the renderer, then its transform, then the parent's). Asked for
// ahead of their turn, they arrive while the renderers before them are gathered: the renderer
// itself far ahead, then, once its record is in, what the record points to, then the parent.
constexpr size_t kRendererAhead = 16, kPoseAhead = 8, kParentAhead = 4;

// Every cache line of [at, at + bytes).
void PrefetchLines(const void* at, size_t bytes) {
  constexpr uintptr_t kLine = 64;
  const uintptr_t first = reinterpret_cast<uintptr_t>(at) & ~(kLine - 1);
  const uintptr_t end = reinterpret_cast<uintptr_t>(at) + bytes;
  for (uintptr_t line = first; line < end; line += kLine) __builtin_prefetch(reinterpret_cast<const void*>(line));
}

}  // namespace

template <class R>
void DrawList::Prefetch(const std::vector<Component*>& live, size_t i) {
  if (i + kRendererAhead < live.size()) PrefetchLines(live[i + kRendererAhead], sizeof(R));
  if (i + kPoseAhead < live.size()) {
    const auto& r = static_cast<const R&>(*live[i + kPoseAhead]);
    if (const Transform* t = r.drawCache_.transform) PrefetchLines(t, sizeof(Transform));
    if (!r.sharedMaterials.empty()) __builtin_prefetch(r.sharedMaterials.data());
  }
  if (i + kParentAhead < live.size()) {
    const auto& r = static_cast<const R&>(*live[i + kParentAhead]);
    if (const Transform* t = r.drawCache_.transform; t && t->parent()) PrefetchLines(t->parent(), sizeof(Transform));
  }
}

DrawList::DrawList() {
  transparentPending_.reserve(256);
  placed_.reserve(1024);
  buckets_.reserve(kFirstBucketSlots / 2);
  bucketOrder_.reserve(kFirstBucketSlots / 2);
  remap_.reserve(kFirstBucketSlots / 2);
  bucketSlots_.assign(kFirstBucketSlots, -1);
  instances_.reserve(1024);
  opaque_.reserve(64);
  transparent_.reserve(64);
  particles_.reserve(6 * 2048);
}

bool DrawList::Build() {
  transparentPending_.clear();
  placed_.clear();
  overflowed_ = false;
  for (Bucket& b : buckets_) b.count = 0;
  opaque_.clear();
  transparent_.clear();
  particles_.clear();
  camera_ = Engine::HasCurrent() ? Camera::main() : nullptr;
  light_ = nullptr;
  if (!camera_) {
    instances_.clear();
    buckets_.clear();
    bucketOrder_.clear();
    FillSlots();
    return false;
  }
  light_ = Light::main();
  const Transform& eye = camera_->transform();
  const Vector3 eyePosition = eye.position();

  Engine& engine = Engine::Current();
  const std::vector<Component*>& meshes = engine.LiveComponents(LiveKind::MeshRenderer);
  for (size_t i = 0; i < meshes.size(); ++i) {
    Prefetch<MeshRenderer>(meshes, i);
    const auto& r = static_cast<const MeshRenderer&>(*meshes[i]);
    Gather(r, r.primitive, r.mesh.get(), eyePosition);
  }
  const std::vector<Component*>& skinned = engine.LiveComponents(LiveKind::SkinnedMeshRenderer);
  for (size_t i = 0; i < skinned.size(); ++i) {
    Prefetch<SkinnedMeshRenderer>(skinned, i);
    const auto& r = static_cast<const SkinnedMeshRenderer&>(*skinned[i]);
    Gather(r, PrimitiveType::None, r.sharedMesh.get(), eyePosition);
  }
  PlaceOpaque();
  GroupTransparent();
  GatherParticles(eye.rotation());
  return true;
}

void DrawList::Gather(const Renderer& r, PrimitiveType primitive, Mesh* mesh, Vector3 eye) {
  if (r.destroyRequested()) return;
  ShapeKey shape;
  if (primitive == PrimitiveType::None && mesh) primitive = mesh->primitive;
  if (primitive != PrimitiveType::None) {
    shape.primitive = primitive;
  } else {
    if (!mesh || mesh->triangles.empty()) return;
    shape.mesh = mesh;
    shape.meshId = mesh->GetInstanceID();
  }
  const Color color = SurfaceColor(r);
  if (color.a <= 0.f) return;

  Renderer::DrawCache& cache = r.drawCache_;
  // A component's transform is its object's for good: once recorded it is read without the hop
  // through the object.
  const Transform& t = cache.transform ? *cache.transform : r.transform();
  // One walk up the chain both tells whether the pose changed and brings the world frame up to date.
  const Transform::WorldFrame frame = t.worldFrame();
  if (cache.transform != &t || cache.poseVersion != frame.chainVersion) {
    cache.transform = &t;
    cache.poseVersion = frame.chainVersion;
    // The model's columns are the world frame's; the normal matrix, the inverse-transpose of its
    // 3 x 3 part, is the columns' cofactors over the determinant (exact under skew too).
    const Vector3 &a = frame.axes[0], &b = frame.axes[1], &c = frame.axes[2];
    const Vector3 cofactors[3] = {Vector3::Cross(b, c), Vector3::Cross(c, a), Vector3::Cross(a, b)};
    const float determinant = Vector3::Dot(a, cofactors[0]);
    // A flattened object keeps finite normals, along the axes it still has.
    constexpr float kTiny = 1e-18f;
    const float inverse =
        1.f / (std::fabs(determinant) >= kTiny ? determinant : determinant < 0.f ? -kTiny : kTiny);
    float* model = cache.instance.model;
    float* normal = cache.instance.normal;
    for (int i = 0; i < 3; ++i) {
      const Vector3 m = frame.axes[i], n = cofactors[i] * inverse;
      model[i * 4 + 0] = m.x, model[i * 4 + 1] = m.y, model[i * 4 + 2] = m.z, model[i * 4 + 3] = 0.f;
      normal[i * 3 + 0] = n.x, normal[i * 3 + 1] = n.y, normal[i * 3 + 2] = n.z;
    }
    const Vector3 position = frame.position;
    model[12] = position.x, model[13] = position.y, model[14] = position.z, model[15] = 1.f;
    cache.mirrored = determinant < 0.f;
    cache.position = position;
  }
  cache.instance.color[0] = color.r, cache.instance.color[1] = color.g, cache.instance.color[2] = color.b,
  cache.instance.color[3] = color.a;
  if (color.a >= 1.f) {
    const uint32_t index = BucketOf(shape, cache.mirrored);
    Bucket& b = buckets_[index];
    if (b.count < b.expected)
      instances_[static_cast<size_t>(b.first + b.count)] = cache.instance;
    else
      overflowed_ = true;
    ++b.count;
    placed_.push_back({&cache.instance, index});
  } else {
    transparentPending_.push_back({shape, cache.mirrored, Vector3::Distance(cache.position, eye), &cache.instance});
  }
}

uint32_t DrawList::BucketOf(const ShapeKey& shape, bool mirrored) {
  const size_t mask = bucketSlots_.size() - 1;
  for (size_t slot = FirstSlot(shape, mirrored, mask);; slot = (slot + 1) & mask) {
    const int32_t at = bucketSlots_[slot];
    if (at >= 0) {
      const Bucket& b = buckets_[static_cast<size_t>(at)];
      if (b.shape == shape && b.mirrored == mirrored) return static_cast<uint32_t>(at);
      continue;
    }
    const auto index = static_cast<uint32_t>(buckets_.size());
    buckets_.push_back({shape, mirrored, 0, 0, 0});
    bucketSlots_[slot] = static_cast<int32_t>(index);
    if (buckets_.size() * 2 > bucketSlots_.size()) {
      // Kept at most half full: twice the room, every bucket placed again.
      bucketSlots_.resize(bucketSlots_.size() * 2);
      FillSlots();
    }
    return index;
  }
}

void DrawList::FillSlots() {
  std::fill(bucketSlots_.begin(), bucketSlots_.end(), -1);
  const size_t mask = bucketSlots_.size() - 1;
  for (size_t i = 0; i < buckets_.size(); ++i) {
    size_t slot = FirstSlot(buckets_[i].shape, buckets_[i].mirrored, mask);
    while (bucketSlots_[slot] >= 0) slot = (slot + 1) & mask;
    bucketSlots_[slot] = static_cast<int32_t>(i);
  }
}

void DrawList::PlaceOpaque() {
  // The last layout holds when every bucket got as many records as it made room for: then every
  // record is in its place already.
  bool kept = !overflowed_;
  for (size_t i = 0; kept && i < buckets_.size(); ++i) kept = buckets_[i].count == buckets_[i].expected;
  if (!kept) Relayout();
  for (uint32_t i : bucketOrder_) {
    const Bucket& b = buckets_[i];
    opaque_.push_back({b.shape, b.mirrored, b.first, b.count});
  }
}

void DrawList::Relayout() {
  // Buckets without records go (a mesh destroyed for good leaves no entry behind); the others keep
  // their relative order, so the records' bucket numbers are remapped, not looked up again.
  remap_.assign(buckets_.size(), 0);
  size_t kept = 0;
  for (size_t i = 0; i < buckets_.size(); ++i) {
    if (buckets_[i].count == 0) continue;
    remap_[i] = static_cast<uint32_t>(kept);
    buckets_[kept++] = buckets_[i];
  }
  buckets_.resize(kept);
  FillSlots();
  for (Placed& p : placed_) p.bucket = remap_[p.bucket];
  // Batches in shape order, unmirrored first: the few buckets are sorted, not the records.
  bucketOrder_.clear();
  for (uint32_t i = 0; i < buckets_.size(); ++i) bucketOrder_.push_back(i);
  std::sort(bucketOrder_.begin(), bucketOrder_.end(), [this](uint32_t x, uint32_t y) {
    const Bucket &a = buckets_[x], &b = buckets_[y];
    const int64_t oa = Order(a.shape), ob = Order(b.shape);
    return oa != ob ? oa < ob : a.mirrored < b.mirrored;
  });
  int first = 0;
  for (uint32_t i : bucketOrder_) {
    Bucket& b = buckets_[i];
    b.first = first;
    b.expected = b.count;
    b.count = 0;
    first += b.expected;
  }
  if (instances_.size() < placed_.size()) instances_.resize(placed_.size());
  for (const Placed& p : placed_) {
    Bucket& b = buckets_[p.bucket];
    instances_[static_cast<size_t>(b.first + b.count++)] = *p.instance;
  }
}

void DrawList::GroupTransparent() {
  std::sort(transparentPending_.begin(), transparentPending_.end(),
            [](const Pending& a, const Pending& b) { return a.distance > b.distance; });
  // Sized, not cleared and refilled: the opaque records are in place already, and a size kept
  // from the last frame costs nothing.
  size_t at = placed_.size();
  if (instances_.size() != at + transparentPending_.size()) instances_.resize(at + transparentPending_.size());
  for (const Pending& p : transparentPending_) {
    if (transparent_.empty() || !(transparent_.back().shape == p.shape) || transparent_.back().mirrored != p.mirrored)
      transparent_.push_back({p.shape, p.mirrored, static_cast<int>(at), 0});
    instances_[at++] = *p.instance;
    ++transparent_.back().count;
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
