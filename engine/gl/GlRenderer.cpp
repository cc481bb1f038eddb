/*
 * Draws one frame of a scene and its GUI with OpenGL (WebGL2 under Emscripten). Initialize builds
 * the programs, the built-in shapes and the buffers; RenderFrame then has the draw list gather the
 * scene, draws shadow map, opaque shapes, transparent shapes and particles, and lays the GUI and
 * an optional overlay on top. PrepareBatches sorts the gathered instances into slices of one
 * shared instance buffer, and both the shadow pass and the scene pass draw from those slices. All
 * GL calls go through gl_, which is null before Initialize and after Shutdown or ForgetContext;
 * the context has to be current for everything except ForgetContext.
 */
#include "engine/gl/GlRenderer.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <iterator>
#include <limits>
#include <vector>

#include "engine/core/Log.h"
#include "engine/gl/PrimitiveMeshes.h"
#include "engine/gl/ShaderSources.h"
#include "engine/gl/UiPainter.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Transform.h"

namespace engine::gl {

namespace {

// The primitives with curved surfaces. Only these are uploaded in several cuts by Initialize and
// pass through ChooseDetails; other shapes have the single cut 0.
bool IsRound(PrimitiveType type) {
  return type == PrimitiveType::Sphere || type == PrimitiveType::Capsule || type == PrimitiveType::Cylinder;
}

// 16 floats of model matrix, 9 of normal matrix and 4 of colour make 29. Padding or a new field
// would shift the attributes PointInstances sets, so change both together.
static_assert(sizeof(DrawInstance) == 29 * sizeof(float), "instance attributes are read tightly packed");

// Interleaved vertex layout of every shape buffer; Upload describes it to GL as attributes 0 and 1
// through offsetof.
struct MeshVertex {
  Vector3 position, normal;
};

// FNV-1a over raw bytes. The running hash comes in and goes out, so several arrays can be chained
// into one value; the order of the calls matters.
uint64_t Fnv(uint64_t hash, const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
  return hash;
}

// Fingerprint of a mesh's content, by which ShapeOf notices that a mesh was edited in place. It
// reads every byte of the three arrays, so its cost grows with the mesh.
uint64_t HashMesh(const Mesh& mesh) {
  uint64_t h = 14695981039346656037ull;
  h = Fnv(h, mesh.vertices.data(), mesh.vertices.size() * sizeof(Vector3));
  h = Fnv(h, mesh.normals.data(), mesh.normals.size() * sizeof(Vector3));
  h = Fnv(h, mesh.triangles.data(), mesh.triangles.size() * sizeof(int));
  // The counts tell apart meshes whose arrays hold the same bytes split differently: two vertices
  // and one normal would otherwise hash like one vertex and two normals.
  const size_t counts[3] = {mesh.vertices.size(), mesh.normals.size(), mesh.triangles.size()};
  return Fnv(h, counts, sizeof(counts));
}

// A game mesh as the renderer draws it: triangles with an index outside the vertices are left
// out, and missing normals are made smooth from the faces.
MeshData ToMeshData(const Mesh& mesh) {
  MeshData data;
  data.positions = mesh.vertices;
  const size_t n = mesh.vertices.size();
  // Stops before an incomplete last triangle: with 7 indices it takes those at 0 and 3, and leaves
  // the seventh out.
  for (size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
    const int a = mesh.triangles[t], b = mesh.triangles[t + 1], c = mesh.triangles[t + 2];
    // The negative test comes first because a negative int cast to size_t turns into a huge
    // number; the later casts rely on it too.
    if (a < 0 || b < 0 || c < 0 || static_cast<size_t>(a) >= n || static_cast<size_t>(b) >= n ||
        static_cast<size_t>(c) >= n)
      continue;
    data.indices.insert(data.indices.end(),
                        {static_cast<uint32_t>(a), static_cast<uint32_t>(b), static_cast<uint32_t>(c)});
  }
  // Normals are taken over only when there is exactly one for each vertex; any other count means
  // they are computed.
  if (mesh.normals.size() == n) {
    data.normals = mesh.normals;
  } else {
    data.normals.assign(n, Vector3::zero());
    // The cross product is left at its full length, twice the triangle's area, so large faces pull
    // a shared vertex's normal more than small ones. The direction follows the winding of a, b, c.
    for (size_t t = 0; t < data.indices.size(); t += 3) {
      const uint32_t a = data.indices[t], b = data.indices[t + 1], c = data.indices[t + 2];
      Vector3 face =
          Vector3::Cross(data.positions[b] - data.positions[a], data.positions[c] - data.positions[a]);
      data.normals[a] += face;
      data.normals[b] += face;
      data.normals[c] += face;
    }
    for (Vector3& normal : data.normals) normal = normal.normalized();
  }
  return data;
}

}  // namespace

GlRenderer::GlRenderer() = default;

// Shutdown makes GL calls, so the context must still be current here. After ForgetContext or an
// earlier Shutdown it returns at once.
GlRenderer::~GlRenderer() {
  Shutdown();
}

// Compiles both stages, links them and looks up the uniforms. On failure it deletes what it
// created, puts the driver's log into error and leaves out untouched. gl_ must already be set.
bool GlRenderer::BuildProgram(int which, Program& out, std::string& error) {
  const GlFunctions& gl = *gl_;
  const auto program = static_cast<ShaderProgram>(which);
  GLuint stages[2] = {0, 0};
  for (int s = 0; s < 2; ++s) {
    const auto stage = static_cast<ShaderStage>(s);
#ifdef __EMSCRIPTEN__
    constexpr GlslDialect kDialect = GlslDialect::Es300;  // WebGL2
#else
    constexpr GlslDialect kDialect = GlslDialect::Desktop330;
#endif
    // The string needs a name of its own: text points into it until ShaderSource has copied the
    // characters.
    const std::string source = ShaderSource(program, stage, kDialect);
    const char* text = source.c_str();
    GLuint shader = gl.CreateShader(stage == ShaderStage::Vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
    gl.ShaderSource(shader, 1, &text, nullptr);
    gl.CompileShader(shader);
    GLint ok = 0;
    gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
      char log[1024] = {};
      gl.GetShaderInfoLog(shader, sizeof(log), nullptr, log);
      error = std::string(ShaderProgramName(program)) + (s == 0 ? " vertex" : " fragment") +
              " shader does not compile: " + log;
      gl.DeleteShader(shader);
      // When the fragment stage fails, the vertex shader compiled in the first pass has to go as
      // well.
      if (stages[0]) gl.DeleteShader(stages[0]);
      return false;
    }
    stages[s] = shader;
  }
  GLuint id = gl.CreateProgram();
  gl.AttachShader(id, stages[0]);
  gl.AttachShader(id, stages[1]);
  gl.LinkProgram(id);
  // Shaders attached to a program are only marked for deletion here and go away with the program,
  // so this one place covers both the linked and the failed case.
  gl.DeleteShader(stages[0]);
  gl.DeleteShader(stages[1]);
  GLint ok = 0;
  gl.GetProgramiv(id, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[1024] = {};
    gl.GetProgramInfoLog(id, sizeof(log), nullptr, log);
    error = std::string(ShaderProgramName(program)) + " program does not link: " + log;
    gl.DeleteProgram(id);
    return false;
  }
  out = {};
  out.id = id;
  // A name the program doesn't use gives location -1, which the glUniform calls ignore. That lets
  // one Program struct serve all four programs.
  auto at = [&](const char* name) { return gl.GetUniformLocation(id, name); };
  out.viewProjection = at("uViewProjection");
  out.lightDirection = at("uLightDirection");
  out.lightColor = at("uLightColor");
  out.skyAmbient = at("uSkyAmbient");
  out.groundAmbient = at("uGroundAmbient");
  out.projection = at("uProjection");
  out.texture = at("uTexture");
  out.lightViewProjection = at("uLightViewProjection");
  out.shadowMap = at("uShadowMap");
  out.shadowStrength = at("uShadowStrength");
  out.shadowSoft = at("uShadowSoft");
  out.shadowTexel = at("uShadowTexel");
  out.shadowBias = at("uShadowBias");
  out.shadowNormalBias = at("uShadowNormalBias");
  return true;
}

// Can be called again: the first step releases whatever an earlier call built. The function table
// is kept by pointer, so it must outlive its use here. On failure everything is released and error
// tells which program failed.
bool GlRenderer::Initialize(const GlFunctions& gl, std::string& error) {
  Shutdown();
  gl_ = &gl;
  // The chain stops at the first program that fails, so error holds that one's message.
  if (!BuildProgram(static_cast<int>(ShaderProgram::Lit), lit_, error) ||
      !BuildProgram(static_cast<int>(ShaderProgram::Particle), particle_, error) ||
      !BuildProgram(static_cast<int>(ShaderProgram::Ui), ui_, error) ||
      !BuildProgram(static_cast<int>(ShaderProgram::Shadow), shadow_, error)) {
    Shutdown();
    return false;
  }
  gl.GenBuffers(1, &instanceVbo_);  // before the shapes: their vertex arrays point into it
  GLint maxTextureSize = 0;
  gl.GetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
  // The limit later caps the shadow map's side in ChooseShadowMap; 2048 stands in when the query
  // yields nothing usable.
  maxTextureSize_ = maxTextureSize > 0 ? static_cast<int>(maxTextureSize) : 2048;
  for (size_t p = 1; p < primitives_[0].size(); ++p) {
    const auto type = static_cast<PrimitiveType>(p);
    // A cut's number is round * kPrimitiveDetails + profile, the same formula as in Cut. With
    // three details, for example, cut 5 is round 1 and profile 2.
    for (int cut = 0; cut < kCuts; ++cut) {
      const auto round = static_cast<PrimitiveDetail>(cut / kPrimitiveDetails),
                 profile = static_cast<PrimitiveDetail>(cut % kPrimitiveDetails);
      // A cylinder gets only the cuts with a Full profile, since its sides are straight. Cut maps
      // its requests accordingly, so the slots left empty here are not asked for.
      if (cut == 0 || (IsRound(type) && (type != PrimitiveType::Cylinder || profile == PrimitiveDetail::Full)))
        primitives_[static_cast<size_t>(cut)][p] = Upload(BuildPrimitive(type, round, profile));
    }
  }

  gl.GenVertexArrays(1, &particleVao_);
  gl.GenBuffers(1, &particleVbo_);
  gl.BindVertexArray(particleVao_);
  gl.BindBuffer(GL_ARRAY_BUFFER, particleVbo_);
  gl.EnableVertexAttribArray(0);
  // The pointer call records the buffer bound at this moment in the vertex array, so particleVbo_
  // has to be bound before it.
  gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex),
                         reinterpret_cast<void*>(offsetof(ParticleVertex, position)));
  gl.EnableVertexAttribArray(1);
  // Colours are four bytes, normalised on the way to the shader: 255 arrives as 1.0.
  gl.VertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ParticleVertex),
                         reinterpret_cast<void*>(offsetof(ParticleVertex, color)));

  gl.GenVertexArrays(1, &uiVao_);
  gl.GenBuffers(1, &uiVbo_);
  gl.GenBuffers(1, &uiIbo_);
  gl.BindVertexArray(uiVao_);
  gl.BindBuffer(GL_ARRAY_BUFFER, uiVbo_);
  // The index buffer binding belongs to the vertex array, so it must be made while uiVao_ is
  // bound.
  gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIbo_);
  gl.EnableVertexAttribArray(0);
  gl.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert),
                         reinterpret_cast<void*>(offsetof(ImDrawVert, pos)));
  gl.EnableVertexAttribArray(1);
  gl.VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(ImDrawVert),
                         reinterpret_cast<void*>(offsetof(ImDrawVert, uv)));
  gl.EnableVertexAttribArray(2);
  gl.VertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ImDrawVert),
                         reinterpret_cast<void*>(offsetof(ImDrawVert, col)));
  // Unbinding keeps later index buffer bindings from changing the GUI's vertex array.
  gl.BindVertexArray(0);

  painter_ = std::make_unique<UiPainter>();
  // The callback holds this, so the renderer must stay at its address while the painter exists. It
  // runs UploadAtlas whenever the painter hands over new atlas pixels.
  painter_->SetAtlasUploader(
      [this](const unsigned char* pixels, int w, int h) { return UploadAtlas(pixels, w, h); });
  return true;
}

// Deletes every GL object while the context is current. It also cleans up after a half-finished
// Initialize, as ids that are still 0 are skipped, and a second call does nothing because gl_ is
// null by then.
void GlRenderer::Shutdown() {
  if (!gl_) return;
  const GlFunctions& gl = *gl_;
  // The painter goes first, since its uploader calls back into this renderer.
  painter_.reset();
  for (auto& detail : primitives_)
    for (GpuMesh& m : detail) Free(m);
  for (auto& [id, cached] : meshes_) Free(cached.gpu);
  meshes_.clear();
  for (Program* p : {&lit_, &particle_, &ui_, &shadow_}) {
    if (p->id) gl.DeleteProgram(p->id);
    *p = {};
  }
  for (uint32_t* vao : {&particleVao_, &uiVao_})
    if (*vao) gl.DeleteVertexArrays(1, vao), *vao = 0;
  for (uint32_t* buffer : {&particleVbo_, &uiVbo_, &uiIbo_, &instanceVbo_})
    if (*buffer) gl.DeleteBuffers(1, buffer), *buffer = 0;
  if (atlasTexture_) gl.DeleteTextures(1, &atlasTexture_), atlasTexture_ = 0;
  if (shadowMap_.framebuffer) gl.DeleteFramebuffers(1, &shadowMap_.framebuffer);
  if (shadowMap_.texture) gl.DeleteTextures(1, &shadowMap_.texture);
  shadowMap_ = {};
  // Handles given out by UploadAlphaTexture are invalid from here on.
  for (uint32_t& texture : overlayTextures_) gl.DeleteTextures(1, &texture);
  overlayTextures_.clear();
  // Has to come last: Free does nothing once gl_ is null, and the shapes would stay on the GPU.
  gl_ = nullptr;
}

// For a context that is already lost: drops all ids without a single GL call. Since gl_ ends up
// null, the Shutdown inside the next Initialize doesn't try to delete ids that the new context may
// have given to other objects. With a living context this would leak them; use Shutdown there.
void GlRenderer::ForgetContext() {
  painter_.reset();
  primitives_ = {};
  meshes_.clear();
  lit_ = particle_ = ui_ = shadow_ = {};
  particleVao_ = particleVbo_ = uiVao_ = uiVbo_ = uiIbo_ = instanceVbo_ = atlasTexture_ = 0;
  shadowMap_ = {};
  overlayTextures_.clear();
  gl_ = nullptr;
}

// Creates the vertex array and buffers of one shape; the caller owns the result and must pass it
// to Free. The data is not kept on the CPU side except for the index count and the bounds.
GlRenderer::GpuMesh GlRenderer::Upload(const MeshData& data) {
  const GlFunctions& gl = *gl_;
  std::vector<MeshVertex> vertices(data.positions.size());
  // Vertices without a normal point up instead of reading past the end of the normals.
  for (size_t i = 0; i < vertices.size(); ++i)
    vertices[i] = {data.positions[i], i < data.normals.size() ? data.normals[i] : Vector3::up()};
  GpuMesh m;
  gl.GenVertexArrays(1, &m.vao);
  gl.GenBuffers(1, &m.vbo);
  gl.GenBuffers(1, &m.ibo);
  // Bound before the index buffer so that the vertex array remembers it; DrawBatch binds only the
  // vertex array before drawing.
  gl.BindVertexArray(m.vao);
  gl.BindBuffer(GL_ARRAY_BUFFER, m.vbo);
  gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(MeshVertex)),
                vertices.data(), GL_STATIC_DRAW);
  gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
  gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(uint32_t)),
                data.indices.data(), GL_STATIC_DRAW);
  gl.EnableVertexAttribArray(0);
  gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                         reinterpret_cast<void*>(offsetof(MeshVertex, position)));
  gl.EnableVertexAttribArray(1);
  gl.VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                         reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
  // Locations 2 to 5 hold the model matrix, 6 to 8 the normal matrix and 9 the colour. A divisor
  // of 1 moves them on once per instance instead of once per vertex.
  for (GLuint a = 2; a <= 9; ++a) {  // per instance; pointed at each batch's slice when drawn
    gl.EnableVertexAttribArray(a);
    gl.VertexAttribDivisor(a, 1);
  }
  gl.BindVertexArray(0);
  m.indexCount = static_cast<int32_t>(data.indices.size());
  // Bounds in the mesh's own space, which DrawShadowMap turns into light space. They start at the
  // first point, because starting at zero would pull the origin into every box.
  if (!data.positions.empty()) {
    m.boundsMin = m.boundsMax = data.positions.front();
    for (const Vector3& p : data.positions) {
      m.boundsMin = Vector3::Min(m.boundsMin, p);
      m.boundsMax = Vector3::Max(m.boundsMax, p);
    }
  }
  return m;
}

// Resets the ids afterwards, so freeing the same mesh twice is harmless.
void GlRenderer::Free(GpuMesh& m) {
  if (!gl_) return;
  if (m.vao) gl_->DeleteVertexArrays(1, &m.vao);
  if (m.vbo) gl_->DeleteBuffers(1, &m.vbo);
  if (m.ibo) gl_->DeleteBuffers(1, &m.ibo);
  m = {};
}

// The uploaded mesh for a shape, or null when there is nothing to draw. For a primitive this is
// cut 0; PrepareBatches swaps in a finer choice per instance for round ones. A game mesh is hashed
// on each call and uploaded again when its content differs from the cached copy.
const GlRenderer::GpuMesh* GlRenderer::ShapeOf(const ShapeKey& shape) {
  if (shape.primitive != PrimitiveType::None) {
    const size_t p = static_cast<size_t>(shape.primitive);
    const GpuMesh& m = primitives_[0][p];
    return m.indexCount > 0 ? &m : nullptr;
  }
  if (!shape.mesh) return nullptr;
  // A mesh seen for the first time gets an empty entry here. Its mesh reference is unset, so the
  // test below uploads it whatever its hash is.
  CachedMesh& cached = meshes_[shape.meshId];
  const uint64_t hash = HashMesh(*shape.mesh);
  if (!cached.mesh || cached.hash != hash) {
    Free(cached.gpu);
    cached.gpu = Upload(ToMeshData(*shape.mesh));
    cached.mesh = shape.mesh;
    cached.hash = hash;
  }
  return cached.gpu.indexCount > 0 ? &cached.gpu : nullptr;
}

// One-channel (alpha) texture of width x height bytes, linearly filtered and clamped at its edges.
static void FillAlphaTexture(const GlFunctions& gl, uint32_t texture, const unsigned char* pixels, int width,
                             int height) {
  // Leaves the texture bound to the active unit; the drawing passes bind their own.
  gl.BindTexture(GL_TEXTURE_2D, texture);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Rows are packed without gaps. GL's default alignment of 4 would read a row of 5 bytes as 8 and
  // skew the picture.
  gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Allocates storage anew, so the same texture may change its size from one call to the next. The
  // byte lands in the red channel.
  gl.TexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
}

// Reuses one texture for every atlas, so its handle stays the same when the pixels or the size
// change. The id travels as a pointer through ImGui's TextureId, and DrawUi casts it back.
void* GlRenderer::UploadAtlas(const unsigned char* pixels, int width, int height) {
  const GlFunctions& gl = *gl_;
  if (!atlasTexture_) gl.GenTextures(1, &atlasTexture_);
  FillAlphaTexture(gl, atlasTexture_, pixels, width, height);
  return reinterpret_cast<void*>(static_cast<intptr_t>(atlasTexture_));
}

// Makes a new texture with each call. The renderer owns it and keeps it until Shutdown, so call
// this once per image and not once per frame.
void* GlRenderer::UploadAlphaTexture(const unsigned char* pixels, int width, int height) {
  const GlFunctions& gl = *gl_;
  uint32_t texture = 0;
  gl.GenTextures(1, &texture);
  overlayTextures_.push_back(texture);
  FillAlphaTexture(gl, texture, pixels, width, height);
  return reinterpret_cast<void*>(static_cast<intptr_t>(texture));
}

// Draws a picture of width x height layout pixels with its lower left corner at the origin given;
// Drawn converts to real pixels. Without a context or with an empty size it does nothing, and the
// previous statistics stay.
void GlRenderer::RenderFrame(int width, int height, int originX, int originY) {
  if (!gl_ || width <= 0 || height <= 0) return;
  const GlFunctions& gl = *gl_;
  stats_ = {};
  originX_ = originX;
  originY_ = originY;
  // DrawScene dereferences the draw list's camera, so it runs only when Build answers true.
  // Otherwise the GUI is drawn over black.
  if (drawList_.Build())
    DrawScene(width, height);  // the shadow map first, then it clears the picture and draws the view
  else
    ClearPicture(Color::black(), width, height);
  DrawUi(painter_->Paint(width, height), width, height);
  if (overlay_)
    if (const ImDrawData* overlay = overlay_(width, height)) DrawUi(*overlay, width, height);
  gl.BindVertexArray(0);
  // The passes count their own calls; the sum is taken after the last of them and before
  // publishing.
  stats_.drawCalls = stats_.shadowDrawCalls + stats_.sceneDrawCalls + stats_.particleDrawCalls + stats_.uiDrawCalls;
  RenderStats::Publish(stats_);
}

// Layout pixels to framebuffer pixels. At scale 1 fractions are cut off; at other scales the
// product is rounded to the nearest: 101 at 1.5 gives 151.5 and so 152.
int GlRenderer::Drawn(float layoutPixels) const {
  return pixelScale_ == 1.f ? static_cast<int>(layoutPixels) : static_cast<int>(std::lround(layoutPixels * pixelScale_));
}

// Also binds the window's framebuffer and sets the viewport that the scene, the particles and the
// GUI draw with, none of which set it themselves.
void GlRenderer::ClearPicture(Color background, int width, int height) {
  const GlFunctions& gl = *gl_;
  gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
  const int x = Drawn(static_cast<float>(originX_)), y = Drawn(static_cast<float>(originY_));
  const int w = Drawn(static_cast<float>(width)), h = Drawn(static_cast<float>(height));
  gl.Viewport(x, y, w, h);
  gl.Enable(GL_SCISSOR_TEST);  // the clear stays inside the picture
  gl.Scissor(x, y, w, h);
  gl.ClearColor(background.r, background.g, background.b, 1.f);
  // glClear obeys the depth mask: with writes still off, the old depth values would survive the
  // clear.
  gl.DepthMask(GL_TRUE);
  gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  gl.Disable(GL_SCISSOR_TEST);
}

// Blocks until the GPU has carried out all commands given so far.
void GlRenderer::Finish() const {
  if (gl_) gl_->Finish();
}

// Finds a shape by the cut numbering used in Initialize. Cylinders are always looked up with a
// Full profile, the only one uploaded for them.
const GlRenderer::GpuMesh& GlRenderer::Cut(PrimitiveType type, PrimitiveDetail round, PrimitiveDetail profile) const {
  if (type == PrimitiveType::Cylinder) profile = PrimitiveDetail::Full;
  return primitives_[static_cast<size_t>(round) * kPrimitiveDetails + static_cast<size_t>(profile)][static_cast<size_t>(type)];
}

// Picks a cut for each instance by its size on screen and leaves the results in details_, in the
// same order as instances. Whatever an earlier call left there is overwritten, so PrepareBatches
// uses it up before the next batch.
void GlRenderer::ChooseDetails(const Eye& eye, PrimitiveType type, const Instance* instances, int count) {
  details_.resize(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    const float* m = instances[i].model;
    // The matrix is stored by columns, so the length of column 0, 1 or 2 is the scale along x, y
    // or z; elements 12 to 14 are the position.
    const auto length = [m](int column) {
      return std::sqrt(m[column * 4] * m[column * 4] + m[column * 4 + 1] * m[column * 4 + 1] +
                       m[column * 4 + 2] * m[column * 4 + 2]);
    };
    // The unit shapes' curves have radius 0.5: round the y axis, and along it the hemispheres of a
    // sphere or capsule (stretched by the y scale, so their profile bends no wider than the
    // larger of the two). A cylinder's sides are straight.
    const float roundRadius = 0.5f * std::max(length(0), length(2));
    // A capsule scaled by (2, 4, 2) has a round radius of 1 and a profile radius of max(1, 2) = 2.
    const float profileRadius = type == PrimitiveType::Cylinder ? 0.f : std::max(roundRadius, 0.5f * length(1));
    // Depth along the view direction, not the distance to the eye, as that is what perspective
    // divides by.
    const float depth = Vector3::Dot(Vector3(m[12], m[13], m[14]) - eye.position, eye.forward);
    // Perspective only enlarges a shape away from the view's centre line, and one reaching the
    // eye's plane may fill the picture: those are drawn in full.
    PrimitiveDetail round = PrimitiveDetail::Full, profile = PrimitiveDetail::Full;
    if (levelOfDetail_ && depth > std::max(roundRadius, profileRadius)) {
      // At 1080 pixels and a 60 degree field of view pixelsPerUnit is about 935, so a radius of
      // 0.5 at depth 10 covers about 47 pixels.
      const float pixels = eye.pixelsPerUnit / depth;
      round = DetailForRadius(roundRadius * pixels, kMaxStrayPixels, RoundStray);
      profile = DetailForRadius(profileRadius * pixels, kMaxStrayPixels, ProfileStray);
    }
    details_[static_cast<size_t>(i)] = {roundRadius, profileRadius, &Cut(type, round, profile)};
  }
}

// Turns the draw list's batches into slices of instances_, opaque ones first, and uploads the
// array once for the whole frame. DrawShadowMap and DrawScene's draws depend on it having run.
void GlRenderer::PrepareBatches(const Eye& eye) {
  opaqueBatches_.clear();
  transparentBatches_.clear();
  instances_.clear();
  const std::vector<Instance>& all = drawList_.instances();
  // Opaque instances may be drawn in any order: one call per cut in use. Transparent ones keep
  // their far-to-near order: a new call wherever the cut changes.
  auto resolve = [&](const std::vector<engine::DrawBatch>& batches, bool keepOrder, std::vector<Batch>& out) {
    for (const engine::DrawBatch& b : batches) {
      const GpuMesh* mesh = ShapeOf(b.shape);
      if (!mesh) continue;
      const Instance* from = all.data() + b.first;
      // Shapes without curves have one mesh, so their instances are copied in one go. The type
      // None tells CasterOf to draw the same mesh into the shadow map.
      if (!IsRound(b.shape.primitive)) {
        out.push_back({mesh, PrimitiveType::None, 0.f, 0.f, b.mirrored, static_cast<int>(instances_.size()), b.count});
        instances_.insert(instances_.end(), from, from + b.count);
        continue;
      }
      ChooseDetails(eye, b.shape.primitive, from, b.count);
      auto append = [&](int i) {
        const Sized& sized = details_[static_cast<size_t>(i)];
        // The last batch is extended only if it has the same mesh and winding and its slice ends
        // where the next instance goes. This also joins neighbouring batches of the draw list.
        if (out.empty() || out.back().mesh != sized.mesh || out.back().mirrored != b.mirrored ||
            out.back().first + out.back().count != static_cast<int>(instances_.size()))
          out.push_back({sized.mesh, b.shape.primitive, 0.f, 0.f, b.mirrored, static_cast<int>(instances_.size()), 0});
        Batch& batch = out.back();
        // One shadow cut serves the whole batch, so the largest radii in it decide.
        batch.roundRadius = std::max(batch.roundRadius, sized.roundRadius);
        batch.profileRadius = std::max(batch.profileRadius, sized.profileRadius);
        ++batch.count;
        instances_.push_back(from[i]);
      };
      if (keepOrder) {
        for (int i = 0; i < b.count; ++i) append(i);
      } else {  // one slice per cut in use, in the order the cuts first appear
        for (int i = 0; i < b.count; ++i) {
          const GpuMesh* cut = details_[static_cast<size_t>(i)].mesh;
          if (!cut) continue;  // gathered with an earlier instance of its cut
          // For cuts A, B, A, B the first round takes instances 0 and 2, the second 1 and 3, and
          // the last two are skipped. The mesh is cleared only after append, which still reads it.
          for (int j = i; j < b.count; ++j)
            if (details_[static_cast<size_t>(j)].mesh == cut) {
              append(j);
              details_[static_cast<size_t>(j)].mesh = nullptr;
            }
        }
      }
    }
  };
  resolve(drawList_.opaqueBatches(), false, opaqueBatches_);
  resolve(drawList_.transparentBatches(), true, transparentBatches_);
  for (auto it = meshes_.begin(); it != meshes_.end();) {  // uploads of meshes that are gone
    if (it->second.mesh) {
      ++it;
      continue;
    }
    // Erasing the entry alone would leave its buffers on the GPU.
    Free(it->second.gpu);
    it = meshes_.erase(it);
  }
  if (instances_.empty()) return;
  const GlFunctions& gl = *gl_;
  gl.BindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  // Replaces the whole store each frame, so the driver needn't wait for draws still reading the
  // old one.
  gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances_.size() * sizeof(Instance)), instances_.data(),
                GL_STREAM_DRAW);
}

// The cut a batch is drawn with into the shadow map, whose texels are texelWorld units wide. It
// may differ from the cut on screen, but uses the same slice of instances.
const GlRenderer::GpuMesh& GlRenderer::CasterOf(const Batch& batch, float texelWorld) const {
  if (batch.round == PrimitiveType::None) return *batch.mesh;
  // A silhouette a few texels wide shows no facets: never finer than Coarse.
  PrimitiveDetail round = PrimitiveDetail::Coarse, profile = PrimitiveDetail::Coarse;
  if (levelOfDetail_ && texelWorld > 0.f) {
    // Dividing gives the radius in texels: 0.5 units at 0.02 per texel is 25. Details count up
    // towards coarser, so max keeps the coarser of the two.
    round = std::max(round, DetailForRadius(batch.roundRadius / texelWorld, kMaxStrayTexels, RoundStray));
    profile = std::max(profile, DetailForRadius(batch.profileRadius / texelWorld, kMaxStrayTexels, ProfileStray));
  }
  return Cut(batch.round, round, profile);
}

// Points the shape's instance attributes at the batch's slice. The start is put into the pointers
// because neither GL 3.3 nor WebGL2 has a draw call with a base instance.
void GlRenderer::PointInstances(const Batch& batch, const GpuMesh& shape) {
  const GlFunctions& gl = *gl_;
  gl.BindVertexArray(shape.vao);
  gl.BindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  // With instances of 116 bytes, a batch that starts at instance 10 begins at byte 1160.
  const size_t base = static_cast<size_t>(batch.first) * sizeof(Instance);
  auto at = [base](size_t offset) { return reinterpret_cast<void*>(base + offset); };
  // A matrix attribute takes one location per column, so the 4 x 4 model matrix is set up as four
  // vectors.
  for (GLuint c = 0; c < 4; ++c)
    gl.VertexAttribPointer(2 + c, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                           at(offsetof(Instance, model) + c * 4 * sizeof(float)));
  for (GLuint c = 0; c < 3; ++c)
    gl.VertexAttribPointer(6 + c, 3, GL_FLOAT, GL_FALSE, sizeof(Instance),
                           at(offsetof(Instance, normal) + c * 3 * sizeof(float)));
  gl.VertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), at(offsetof(Instance, color)));
}

// The caller passes the counter to raise, so shadow and scene calls are told apart. Triangles of
// both passes go into the same total.
void GlRenderer::DrawBatch(const Batch& batch, const GpuMesh& shape, int32_t& calls) {
  PointInstances(batch, shape);
  gl_->DrawElementsInstanced(GL_TRIANGLES, shape.indexCount, GL_UNSIGNED_INT, nullptr, batch.count);
  ++calls;
  // Widened before multiplying, so many instances of a large mesh don't overflow 32 bits.
  stats_.triangles += static_cast<int64_t>(shape.indexCount / 3) * batch.count;
}

// Makes sure a depth texture of size x size with its framebuffer exists, and answers whether it
// can be drawn into. The map is kept while the size stays the same. A failure is remembered too,
// so it isn't tried and logged again every frame.
bool GlRenderer::PrepareShadowMap(int size) {
  if (shadowMap_.size == size && (shadowMap_.framebuffer || shadowMap_.failed)) return !shadowMap_.failed;
  const GlFunctions& gl = *gl_;
  if (shadowMap_.framebuffer) gl.DeleteFramebuffers(1, &shadowMap_.framebuffer);
  if (shadowMap_.texture) gl.DeleteTextures(1, &shadowMap_.texture);
  shadowMap_ = {};
  shadowMap_.size = size;
  gl.GenTextures(1, &shadowMap_.texture);
  gl.BindTexture(GL_TEXTURE_2D, shadowMap_.texture);
  gl.TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  // Linear filtering of a comparing depth texture blends the 2 x 2 nearest comparisons.
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Sampling compares instead of returning a depth: the result is 1 where the reference is at most
  // the stored depth, else 0.
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  gl.GenFramebuffers(1, &shadowMap_.framebuffer);
  gl.BindFramebuffer(GL_FRAMEBUFFER, shadowMap_.framebuffer);
  gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowMap_.texture, 0);
  const GLenum none = GL_NONE;
  // The framebuffer has no colour attachment, so colour drawing and reading are switched off.
  gl.DrawBuffers(1, &none);
  gl.ReadBuffer(GL_NONE);
  const bool complete = gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!complete) {
    Log::Error("The shadow map of " + std::to_string(size) + " x " + std::to_string(size) +
               " texels cannot be drawn into on this GPU; the scene is drawn without shadows");
    gl.DeleteFramebuffers(1, &shadowMap_.framebuffer);
    gl.DeleteTextures(1, &shadowMap_.texture);
    shadowMap_.framebuffer = shadowMap_.texture = 0;
    shadowMap_.failed = true;
  }
  return complete;
}

// Picks the map's side from the picture's height, within what the light and the GPU allow. At 1080
// pixels with a light asking for 2048, half is 540, the nearest power of two is 512, and as 1080
// is at least 1.5 * 512, a soft light stays soft.
GlRenderer::ShadowMapChoice GlRenderer::ChooseShadowMap(int pictureHeight, int lightResolution, bool lightSoft,
                                                        int maxTextureSize) {
  // The inner max keeps the upper limit from falling below 256, as std::clamp needs its bounds in
  // order.
  const int most = std::clamp(lightResolution, 256, std::max(256, std::min(4096, maxTextureSize)));
  const int half = std::max(pictureHeight / 2, 1);
  const int nearest = 1 << std::clamp(static_cast<int>(std::lround(std::log2(static_cast<double>(half)))), 8, 12);
  ShadowMapChoice choice;
  // The lower bound follows a light that asks for less than 512: at 300, most is 300 and the side
  // becomes 300, so a side need not be a power of two.
  choice.side = std::clamp(nearest, std::min(512, most), most);
  choice.soft = lightSoft && static_cast<float>(pictureHeight) >= 1.5f * static_cast<float>(choice.side);
  return choice;
}

// Fits an orthographic box around what the view can see shadowed, then draws the opaque batches'
// depth from the light. Returns false when there is nothing to shadow or no usable map. On success
// it fills lightViewProjection and texelWorld and leaves the viewport at the map's size, which
// ClearPicture sets back.
bool GlRenderer::DrawShadowMap(const Camera& camera, float aspect, int pictureHeight, const Light& light,
                               Matrix4& lightViewProjection, float& texelWorld) {
  if (opaqueBatches_.empty()) return false;
  const ShadowMapChoice choice =
      ChooseShadowMap(pictureHeight, light.shadowResolution, light.shadows == LightShadows::Soft, maxTextureSize_);
  const int size = choice.side;
  // Only the light's rotation counts; its position is left out, as for light from infinitely far
  // away.
  const Matrix4 lightView = Matrix4::CameraView(Vector3::zero(), light.transform().rotation());

  // The part of the view that gets shadows: the camera's frustum up to shadowDistance.
  const Transform& eye = camera.transform();
  const float tanHalf = std::tan(camera.fieldOfView * Mathf::Deg2Rad * 0.5f);
  const float nearPlane = camera.nearClipPlane;
  // Both limits stay at least 0.01 beyond the near plane, so the frustum has depth even with a
  // shadow distance of 0. With near 0.3, far 1000 and a distance of 50 the result is 50.
  const float farPlane = std::clamp(light.shadowDistance, nearPlane + 0.01f, std::max(camera.farClipPlane, nearPlane + 0.01f));
  const float inf = std::numeric_limits<float>::infinity();
  // Starts inside out, so the first corner sets both ends.
  Vector3 viewMin(inf, inf, inf), viewMax(-inf, -inf, -inf);
  for (float d : {nearPlane, farPlane})
    for (float sx : {-1.f, 1.f})
      for (float sy : {-1.f, 1.f}) {
        // A corner in the camera's space, turned to world space. With a 60 degree field of view,
        // aspect 16:9 and d = 10 it lies at x = ±10.26 and y = ±5.77.
        const Vector3 world = eye.position() + eye.rotation() * Vector3(sx * tanHalf * aspect * d, sy * tanHalf * d, d);
        const Vector3 p = lightView.MultiplyPoint(world);
        viewMin = Vector3::Min(viewMin, p);
        viewMax = Vector3::Max(viewMax, p);
      }
  // The casters' and receivers' bounds, in light space.
  Vector3 sceneMin(inf, inf, inf), sceneMax(-inf, -inf, -inf);
  for (const Batch& batch : opaqueBatches_)
    for (int i = batch.first; i < batch.first + batch.count; ++i) {
      Matrix4 model;
      const Instance& instance = instances_[static_cast<size_t>(i)];
      std::copy(std::begin(instance.model), std::end(instance.model), model.m.begin());
      const Matrix4 toLight = lightView * model;
      const Vector3 lo = batch.mesh->boundsMin, hi = batch.mesh->boundsMax;
      // The three bits choose low or high per axis: corner 5 is high x, low y, high z. All eight
      // are needed because a rotated box can reach its extremes at any of them.
      for (int corner = 0; corner < 8; ++corner) {
        const Vector3 local((corner & 1) ? hi.x : lo.x, (corner & 2) ? hi.y : lo.y, (corner & 4) ? hi.z : lo.z);
        const Vector3 p = toLight.MultiplyPoint(local);
        sceneMin = Vector3::Min(sceneMin, p);
        sceneMax = Vector3::Max(sceneMax, p);
      }
    }
  // Sideways the box is where view and scene overlap. In depth it spans the whole scene, since a
  // caster outside the view can still throw its shadow into it; the 0.5 keeps surfaces off the
  // box's ends.
  Vector3 boxMin(std::max(viewMin.x, sceneMin.x), std::max(viewMin.y, sceneMin.y), sceneMin.z - 0.5f);
  Vector3 boxMax(std::min(viewMax.x, sceneMax.x), std::min(viewMax.y, sceneMax.y), sceneMax.z + 0.5f);
  // Written as a negated test so that NaN bounds are turned away as well as an empty overlap.
  if (!(boxMax.x > boxMin.x && boxMax.y > boxMin.y && boxMax.z > boxMin.z)) return false;
  // Texels that stay put while the view moves: a square box whose side changes in whole steps
  // of 2 world units, its corner on the texel grid. Moving edges would make shadows shimmer.
  const float side = std::ceil(std::max(boxMax.x - boxMin.x, boxMax.y - boxMin.y) / 2.f) * 2.f;
  texelWorld = side / static_cast<float>(size);
  const Vector3 centre = (boxMin + boxMax) * 0.5f;
  boxMin.x = std::floor((centre.x - side * 0.5f) / texelWorld) * texelWorld;
  boxMin.y = std::floor((centre.y - side * 0.5f) / texelWorld) * texelWorld;
  boxMax.x = boxMin.x + side;
  boxMax.y = boxMin.y + side;
  lightViewProjection = Matrix4::Orthographic(boxMin, boxMax) * lightView;

  // Comes after the early returns, so no texture is made for a scene without shadows to draw.
  if (!PrepareShadowMap(size)) return false;
  shadowMap_.soft = choice.soft;
  const GlFunctions& gl = *gl_;
  gl.BindFramebuffer(GL_FRAMEBUFFER, shadowMap_.framebuffer);
  gl.Viewport(0, 0, size, size);
  // glClear obeys scissor and depth mask, so both are set before it.
  gl.Disable(GL_SCISSOR_TEST);
  gl.Disable(GL_BLEND);
  gl.Enable(GL_DEPTH_TEST);
  gl.DepthFunc(GL_LEQUAL);
  gl.DepthMask(GL_TRUE);
  gl.Clear(GL_DEPTH_BUFFER_BIT);
  // Both sides cast, so open shapes (planes, quads) do too; the receiver's bias keeps lit faces clean.
  gl.Disable(GL_CULL_FACE);
  gl.UseProgram(shadow_.id);
  gl.UniformMatrix4fv(shadow_.lightViewProjection, 1, GL_FALSE, lightViewProjection.data());
  for (const Batch& batch : opaqueBatches_)
    DrawBatch(batch, CasterOf(batch, texelWorld), stats_.shadowDrawCalls);
  gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
  return true;
}

// Draws the camera's view. Batches come first because the shadow pass needs them, the shadow map
// second because the lit shader samples it, and the picture is cleared only after that.
void GlRenderer::DrawScene(int width, int height) {
  const GlFunctions& gl = *gl_;
  const Camera& camera = *drawList_.camera();
  const Transform& eye = camera.transform();
  const float aspect = static_cast<float>(width) / static_cast<float>(height);
  const Matrix4 viewProjection =
      Matrix4::CameraProjection(camera.fieldOfView, aspect, camera.nearClipPlane, camera.farClipPlane) *
      Matrix4::CameraView(eye.position(), eye.rotation());

  const float tanHalf = std::tan(camera.fieldOfView * Mathf::Deg2Rad * 0.5f);
  // Pixels that one unit covers at depth 1: the drawn height divided by 2 * tanHalf. The lower
  // limit avoids a division by zero at a field of view of 0.
  PrepareBatches({eye.position(), eye.forward(), static_cast<float>(Drawn(static_cast<float>(height))) /
                                                     (2.f * std::max(tanHalf, 1e-4f))});
  for (const Batch& b : opaqueBatches_) stats_.meshesDrawn += b.count;
  for (const Batch& b : transparentBatches_) stats_.meshesDrawn += b.count;

  // The light: the scene's, or the fixed one.
  const Light* light = drawList_.light();
  Vector3 toLight = kLightDirection.normalized();
  Vector3 lightColor = kLightColor, sky = kSkyAmbient, ground = kGroundAmbient;
  if (light) {
    // The light shines along its forward axis; the shader gets the opposite direction, from the
    // surface to the light.
    toLight = -(light->transform().rotation() * Vector3::forward()).normalized();
    const float intensity = std::max(light->intensity, 0.f);
    lightColor = Vector3(light->color.r, light->color.g, light->color.b) * intensity;
    sky = Vector3(light->skyAmbient.r, light->skyAmbient.g, light->skyAmbient.b);
    ground = Vector3(light->groundAmbient.r, light->groundAmbient.g, light->groundAmbient.b);
  }
  Matrix4 lightViewProjection;
  float texelWorld = 0.f;
  // The order matters: light is tested for null before it is read, and the map is drawn only if
  // its shadows would be seen.
  const bool shadowed = light && light->shadows != LightShadows::None && light->shadowStrength > 0.f &&
                        DrawShadowMap(camera, aspect, Drawn(static_cast<float>(height)), *light, lightViewProjection,
                                      texelWorld);

  ClearPicture(camera.backgroundColor, width, height);

  gl.UseProgram(lit_.id);
  gl.UniformMatrix4fv(lit_.viewProjection, 1, GL_FALSE, viewProjection.data());
  gl.Uniform3f(lit_.lightDirection, toLight.x, toLight.y, toLight.z);
  gl.Uniform3f(lit_.lightColor, lightColor.x, lightColor.y, lightColor.z);
  gl.Uniform3f(lit_.skyAmbient, sky.x, sky.y, sky.z);
  gl.Uniform3f(lit_.groundAmbient, ground.x, ground.y, ground.z);
  // The shadow map sits on unit 1, leaving unit 0 to the textures of the GUI.
  gl.Uniform1i(lit_.shadowMap, 1);
  gl.ActiveTexture(GL_TEXTURE1);
  gl.BindTexture(GL_TEXTURE_2D, shadowed ? shadowMap_.texture : 0);
  gl.ActiveTexture(GL_TEXTURE0);
  // A strength of 0 stands for no shadows. The other shadow uniforms are then left at their old
  // values.
  gl.Uniform1f(lit_.shadowStrength, shadowed ? std::clamp(light->shadowStrength, 0.f, 1.f) : 0.f);
  if (shadowed) {
    gl.UniformMatrix4fv(lit_.lightViewProjection, 1, GL_FALSE, lightViewProjection.data());
    gl.Uniform1i(lit_.shadowSoft, shadowMap_.soft ? 1 : 0);
    const float texel = 1.f / static_cast<float>(shadowMap_.size);
    gl.Uniform2f(lit_.shadowTexel, texel, texel);
    // A map smaller than the light asks for (ChooseShadowMap) has coarser texels; the receiver's
    // offset towards the light grows with them, so a flat floor stays free of acne.
    const float coarser = std::max(1.f, static_cast<float>(light->shadowResolution) / static_cast<float>(shadowMap_.size));
    gl.Uniform1f(lit_.shadowBias, std::max(light->shadowBias, 0.f) * coarser);
    // The normal bias is given in texels, so texelWorld turns it into world units.
    gl.Uniform1f(lit_.shadowNormalBias, std::max(light->shadowNormalBias, 0.f) * texelWorld);
  }
  gl.Enable(GL_DEPTH_TEST);
  gl.DepthFunc(GL_LEQUAL);
  gl.Enable(GL_CULL_FACE);
  gl.CullFace(GL_BACK);
  auto draw = [&](const Batch& b) {
    // A mirrored model matrix reverses the winding on screen; without the switch, culling would
    // remove its front faces and show the back ones.
    gl.FrontFace(b.mirrored ? GL_CCW : GL_CW);
    DrawBatch(b, *b.mesh, stats_.sceneDrawCalls);
  };
  gl.Disable(GL_BLEND);
  gl.DepthMask(GL_TRUE);
  for (const Batch& b : opaqueBatches_) draw(b);
  gl.Enable(GL_BLEND);
  gl.BlendEquation(GL_FUNC_ADD);
  gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // Transparent shapes are tested against the opaque depth but write none, so they don't hide
  // transparent things drawn after them.
  gl.DepthMask(GL_FALSE);
  for (const Batch& b : transparentBatches_) draw(b);
  gl.FrontFace(GL_CW);
  gl.ActiveTexture(GL_TEXTURE1);
  // Unbound so that the next shadow pass doesn't draw into a texture that unit 1 still holds for
  // sampling.
  gl.BindTexture(GL_TEXTURE_2D, 0);
  gl.ActiveTexture(GL_TEXTURE0);

  DrawParticles(viewProjection);
  gl.DepthMask(GL_TRUE);
  gl.Disable(GL_DEPTH_TEST);
  gl.Disable(GL_CULL_FACE);
}

// Draws all particles with one call. It relies on DrawScene for the depth test, so solid shapes
// hide particles, and writes no depth itself.
void GlRenderer::DrawParticles(const Matrix4& viewProjection) {
  const GlFunctions& gl = *gl_;
  const std::vector<ParticleVertex>& vertices = drawList_.particleVertices();
  if (vertices.empty()) return;
  gl.UseProgram(particle_.id);
  gl.UniformMatrix4fv(particle_.viewProjection, 1, GL_FALSE, viewProjection.data());
  gl.Disable(GL_CULL_FACE);
  gl.Enable(GL_BLEND);
  gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  gl.DepthMask(GL_FALSE);
  gl.BindVertexArray(particleVao_);
  gl.BindBuffer(GL_ARRAY_BUFFER, particleVbo_);
  gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(ParticleVertex)),
                vertices.data(), GL_STREAM_DRAW);
  gl.DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
  ++stats_.particleDrawCalls;
  stats_.triangles += static_cast<int64_t>(vertices.size() / 3);
  // Each particle is a quad of two triangles: 600 vertices are 200 triangles and 100 particles.
  stats_.particlesDrawn = static_cast<int>(vertices.size() / 6);
}

// Draws ImGui draw data over the picture; RenderFrame uses it for the GUI and again for the
// overlay. It works in layout pixels throughout, and only the scissor box is converted by Drawn.
void GlRenderer::DrawUi(const ImDrawData& data, int width, int height) {
  if (data.CmdListsCount == 0) return;
  const GlFunctions& gl = *gl_;
  gl.Disable(GL_DEPTH_TEST);
  gl.Disable(GL_CULL_FACE);
  gl.Enable(GL_BLEND);
  gl.BlendEquation(GL_FUNC_ADD);
  gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  gl.Enable(GL_SCISSOR_TEST);
  gl.UseProgram(ui_.id);
  // Built from the layout size while the viewport has the drawn size, so GL scales the GUI's
  // vertices by itself.
  const Matrix4 projection = Matrix4::PixelProjection(static_cast<float>(width), static_cast<float>(height));
  gl.UniformMatrix4fv(ui_.projection, 1, GL_FALSE, projection.data());
  gl.Uniform1i(ui_.texture, 0);
  gl.ActiveTexture(GL_TEXTURE0);
  gl.BindVertexArray(uiVao_);
  // The vertex array doesn't remember this binding, and the BufferData calls below write to
  // whatever is bound.
  gl.BindBuffer(GL_ARRAY_BUFFER, uiVbo_);
  gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIbo_);
  const GLenum indexType = sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
  for (int l = 0; l < data.CmdListsCount; ++l) {
    const ImDrawList& list = *data.CmdLists[l];
    // Each list overwrites the buffers, so its commands must be drawn before the next list is
    // uploaded; their offsets count from the start of their own list.
    gl.BufferData(GL_ARRAY_BUFFER,
                  static_cast<GLsizeiptr>(list.VtxBuffer.Size) * static_cast<GLsizeiptr>(sizeof(ImDrawVert)),
                  list.VtxBuffer.Data, GL_STREAM_DRAW);
    gl.BufferData(GL_ELEMENT_ARRAY_BUFFER,
                  static_cast<GLsizeiptr>(list.IdxBuffer.Size) * static_cast<GLsizeiptr>(sizeof(ImDrawIdx)),
                  list.IdxBuffer.Data, GL_STREAM_DRAW);
    for (const ImDrawCmd& cmd : list.CmdBuffer) {
      // Commands that carry a user callback are skipped, and the callback isn't called.
      if (cmd.UserCallback || cmd.ElemCount == 0) continue;
      const ImVec4 clip = cmd.ClipRect;
      // The clip rectangle holds two corners, not a size. It is cut to the picture, and a command
      // with nothing left is skipped.
      const float x0 = std::max(clip.x, 0.f), y0 = std::max(clip.y, 0.f);
      const float x1 = std::min(clip.z, static_cast<float>(width)),
                  y1 = std::min(clip.w, static_cast<float>(height));
      if (x1 <= x0 || y1 <= y0) continue;
      const float left = static_cast<float>(originX_) + static_cast<float>(static_cast<GLint>(x0));
      // ImGui counts y from the top, the scissor box from the bottom: at height 600 a clip ending
      // at y 150 starts 450 above the picture's lower edge.
      const float bottom = static_cast<float>(originY_) + static_cast<float>(static_cast<GLint>(static_cast<float>(height) - y1));
      gl.Scissor(Drawn(left), Drawn(bottom), Drawn(static_cast<float>(static_cast<GLsizei>(x1 - x0))),
                 Drawn(static_cast<float>(static_cast<GLsizei>(y1 - y0))));
      gl.BindTexture(GL_TEXTURE_2D, static_cast<GLuint>(reinterpret_cast<intptr_t>(cmd.TextureId)));
#ifdef __EMSCRIPTEN__
      // No base vertex in WebGL2: the painter leaves the GUI's vertex offsets at 0 there.
      gl.DrawElements(GL_TRIANGLES, static_cast<GLsizei>(cmd.ElemCount), indexType,
                      reinterpret_cast<void*>(static_cast<uintptr_t>(cmd.IdxOffset) * sizeof(ImDrawIdx)));
#else
      // The vertex offset is added to each index, so a list with 16-bit indices can hold more than
      // 65536 vertices.
      gl.DrawElementsBaseVertex(
          GL_TRIANGLES, static_cast<GLsizei>(cmd.ElemCount), indexType,
          reinterpret_cast<void*>(static_cast<uintptr_t>(cmd.IdxOffset) * sizeof(ImDrawIdx)),
          static_cast<GLint>(cmd.VtxOffset));
#endif
      ++stats_.uiDrawCalls;
      stats_.triangles += cmd.ElemCount / 3;
    }
  }
  gl.Disable(GL_SCISSOR_TEST);
}

// Copies the window's pixels from its lower left corner; width and height are framebuffer pixels
// and aren't scaled by Drawn. Call it after RenderFrame and before the buffers are swapped, as the
// back buffer's content is undefined afterwards. Without a context or size the image comes back
// empty.
PixelImage GlRenderer::ReadBackBuffer(int width, int height) const {
  PixelImage image;
  if (!gl_ || width <= 0 || height <= 0) return image;
  image.width = width;
  image.height = height;
  image.rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  gl_->PixelStorei(GL_PACK_ALIGNMENT, 1);
  gl_->ReadBuffer(GL_BACK);
  gl_->ReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
  for (size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;  // the window is opaque
  // GL delivers the bottom row first, so the rows are turned over to start at the top.
  FlipRows(image);
  return image;
}

}  // namespace engine::gl
