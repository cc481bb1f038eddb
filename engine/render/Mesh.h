#pragma once
// Mesh: shape data shared by the renderers that draw it: vertices, normals, triangles, and a list
// of named blend shapes (morph targets). A blend shape's weight lives on each skinned renderer, not
// on the mesh, so one mesh can be posed differently by each renderer that shows it.
//
// A mesh with a `primitive` other than None stands for that built-in shape (PrimitiveType.h) and
// its own vertices are not drawn.
// Blend shapes are numbered from 0 in the order they were added; names need not be unique (the
// lookup answers the first). Owned by the asset store or by whoever made it; refer to it with
// Ref<Mesh>. Main thread only.

#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Vector3.h"
#include "engine/render/PrimitiveType.h"
#include "engine/scene/Object.h"

namespace engine {

class Mesh : public Object {
 public:
  explicit Mesh(std::string name = "Mesh") : name_(std::move(name)) {}

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  std::vector<Vector3> vertices;
  std::vector<Vector3> normals;
  std::vector<int> triangles;                     ///< three vertex indices per triangle
  PrimitiveType primitive = PrimitiveType::None;  ///< None: the vertices above are the shape

  // Appends a blend shape; answers its index.
  int AddBlendShape(std::string name);
  int blendShapeCount() const { return static_cast<int>(blendShapes_.size()); }
  // The name at `index`, or empty when there is none.
  std::string GetBlendShapeName(int index) const;
  // The first blend shape of that name (case-sensitive), or -1.
  int GetBlendShapeIndex(std::string_view name) const;
  void ClearBlendShapes() { blendShapes_.clear(); }

 private:
  std::string name_;
  std::vector<std::string> blendShapes_;
};

}  // namespace engine
