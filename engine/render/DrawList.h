#pragma once
// DrawList: what one frame of the current engine draws, gathered on the CPU without any GL, so the
// window's renderer (engine/gl/GlRenderer) only uploads and draws it, and a headless frame can
// build the very same data.
//
// Build() reads:
//   - Camera::main() (nothing is gathered without one) and Light::main();
//   - every live MeshRenderer and SkinnedMeshRenderer (the engine's live lists: enabled on an
//     active object, not being destroyed) with a shape — a primitive, else a mesh with triangles —
//     and a colour from its first shared material ("_BaseColor", else "_Color", else white) with
//     alpha above 0;
//   - the particles of every live particle system, as camera-facing squares of two triangles.
// Each drawn renderer becomes an instance record (column-major model matrix, normal matrix,
// colour). Opaque ones (alpha 1) are grouped into batches by shape and winding (a mirroring scale
// flips it), batches in shape order, and within a batch in the order the renderers were read;
// transparent ones are sorted far to near by their distance to the eye, and only neighbours of one
// shape and winding share a batch. Instances are stored batch by batch, so a batch is a slice
// [first, first + count) of instances().
// The cost is linear in the renderers: one pass reads each renderer once, and its opaque record
// goes straight to its place in instances() when the batches hold as many records as in the last
// frame (the usual case: the layout is kept); otherwise the records are placed batch by batch with
// a counting sort (the shapes are few). Nothing is compared n log n times. A renderer's matrices are kept
// between frames and remade only when a pose along its transform's parent chain changed
// (Transform::poseVersion). Every buffer is kept and reused: steady play allocates nothing. The
// pointers it answers are valid until the next Build or the end of the frame. Main thread only.

#include <cstdint>
#include <vector>

#include "engine/math/Color.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/render/PrimitiveType.h"

namespace engine {

class Camera;
class Component;
class Light;
class Mesh;
class Renderer;

// A shape as the draw list names it: a built-in primitive, or a mesh (then `primitive` is None).
struct ShapeKey {
  PrimitiveType primitive = PrimitiveType::None;
  Mesh* mesh = nullptr;  // only when primitive is None; alive for the frame
  int meshId = 0;              // the mesh's instance id, the key the GL side caches its upload by

  bool operator==(const ShapeKey& other) const { return primitive == other.primitive && meshId == other.meshId; }
};

// One drawn renderer, laid out as the lit shader's instance attributes.
struct DrawInstance {
  float model[16];   // column-major: local to world
  float normal[9];   // column-major: the inverse-transpose of the model's 3 x 3 part
  float color[4];    // linear RGBA
};

struct DrawBatch {
  ShapeKey shape;
  bool mirrored = false;  // the model flips the winding: front faces are counter-clockwise
  int first = 0, count = 0;  // in instances()
};

// One corner of a particle triangle.
struct ParticleVertex {
  Vector3 position;
  uint8_t color[4];  // RGBA 0..255
};

class DrawList {
 public:
  DrawList();

  // Gathers the current engine's frame. Answers false (and leaves everything empty) when there is
  // no engine or no main camera.
  bool Build();

  const Camera* camera() const { return camera_; }
  const Light* light() const { return light_; }
  const std::vector<DrawInstance>& instances() const { return instances_; }
  const std::vector<DrawBatch>& opaqueBatches() const { return opaque_; }
  const std::vector<DrawBatch>& transparentBatches() const { return transparent_; }
  const std::vector<ParticleVertex>& particleVertices() const { return particles_; }
  size_t drawn() const { return instances_.size(); }
  size_t batchCount() const { return opaque_.size() + transparent_.size(); }
  size_t particleQuads() const { return particles_.size() / 6; }

 private:
  struct Pending {  // a transparent renderer before it is sorted far to near
    ShapeKey shape;
    bool mirrored;
    float distance;
    const DrawInstance* instance;  // the renderer's kept record
  };
  // An opaque batch: its shape and winding, where its records go and how many there were in the
  // last layout, and how many this frame has.
  struct Bucket {
    ShapeKey shape;
    bool mirrored = false;
    int count = 0;     // this frame's, so far
    int first = 0;     // in instances(), by the last layout
    int expected = 0;  // the records the last layout made room for
  };
  struct Placed {  // an opaque record read this frame, in reading order
    const DrawInstance* instance;  // the renderer's kept record
    uint32_t bucket;
  };

  // Asks for the memory the renderers `live[i + a few]` will be read from.
  template <class R>
  static void Prefetch(const std::vector<Component*>& live, size_t i);
  void Gather(const Renderer& renderer, PrimitiveType primitive, Mesh* mesh, Vector3 eye);
  // The bucket of a shape and winding, made on first use.
  uint32_t BucketOf(const ShapeKey& shape, bool mirrored);
  void FillSlots();
  void PlaceOpaque();
  // A new layout for this frame's counts: the buckets no record uses are dropped, the others
  // ordered by shape and every record placed again.
  void Relayout();
  void GroupTransparent();
  void GatherParticles(Quaternion eye);

  const Camera* camera_ = nullptr;
  const Light* light_ = nullptr;
  std::vector<Pending> transparentPending_;
  std::vector<Placed> placed_;
  bool overflowed_ = false;  // a record found no room in the last layout
  std::vector<Bucket> buckets_;
  std::vector<uint32_t> bucketOrder_;  // the buckets in shape order, by the last layout
  std::vector<uint32_t> remap_;
  std::vector<int32_t> bucketSlots_;  // open addressing over buckets_: an index, or -1; a power of two long
  std::vector<DrawInstance> instances_;
  std::vector<DrawBatch> opaque_, transparent_;
  std::vector<ParticleVertex> particles_;
};

}  // namespace engine
