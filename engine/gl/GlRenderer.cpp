#include "engine/gl/GlRenderer.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

#include "engine/core/Log.h"
#include "engine/gl/PrimitiveMeshes.h"
#include "engine/gl/ShaderSources.h"
#include "engine/gl/UiPainter.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/scene/Engine.h"
#include "engine/scene/Transform.h"

namespace engine::gl {

namespace {

struct MeshVertex {
  Vector3 position, normal;
};
struct ParticleVertex {
  Vector3 position;
  uint8_t color[4];
};

uint8_t Byte(float v) {
  return static_cast<uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f));
}

uint64_t Fnv(uint64_t hash, const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
  return hash;
}

uint64_t HashMesh(const Mesh& mesh) {
  uint64_t h = 14695981039346656037ull;
  h = Fnv(h, mesh.vertices.data(), mesh.vertices.size() * sizeof(Vector3));
  h = Fnv(h, mesh.normals.data(), mesh.normals.size() * sizeof(Vector3));
  h = Fnv(h, mesh.triangles.data(), mesh.triangles.size() * sizeof(int));
  const size_t counts[3] = {mesh.vertices.size(), mesh.normals.size(), mesh.triangles.size()};
  return Fnv(h, counts, sizeof(counts));
}

// A game mesh as the renderer draws it: triangles with an index outside the vertices are left
// out, and missing normals are made smooth from the faces.
MeshData ToMeshData(const Mesh& mesh) {
  MeshData data;
  data.positions = mesh.vertices;
  const size_t n = mesh.vertices.size();
  for (size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
    const int a = mesh.triangles[t], b = mesh.triangles[t + 1], c = mesh.triangles[t + 2];
    if (a < 0 || b < 0 || c < 0 || static_cast<size_t>(a) >= n || static_cast<size_t>(b) >= n ||
        static_cast<size_t>(c) >= n)
      continue;
    data.indices.insert(data.indices.end(),
                        {static_cast<uint32_t>(a), static_cast<uint32_t>(b), static_cast<uint32_t>(c)});
  }
  if (mesh.normals.size() == n) {
    data.normals = mesh.normals;
  } else {
    data.normals.assign(n, Vector3::zero());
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

Color SurfaceColor(const Renderer& renderer) {
  const Material* material = renderer.sharedMaterial().get();
  if (!material) return Color::white();
  if (material->HasProperty("_BaseColor")) return material->GetColor("_BaseColor");
  if (material->HasProperty("_Color")) return material->GetColor("_Color");
  return Color::white();
}

bool Drawn(const Component& c) {
  return c.isActiveAndEnabled() && !c.destroyRequested();
}

}  // namespace

GlRenderer::GlRenderer() = default;

GlRenderer::~GlRenderer() {
  Shutdown();
}

bool GlRenderer::BuildProgram(int which, Program& out, std::string& error) {
  const GlFunctions& gl = *gl_;
  const auto program = static_cast<ShaderProgram>(which);
  GLuint stages[2] = {0, 0};
  for (int s = 0; s < 2; ++s) {
    const auto stage = static_cast<ShaderStage>(s);
    const std::string source = ShaderSource(program, stage, GlslDialect::Desktop330);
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
      if (stages[0]) gl.DeleteShader(stages[0]);
      return false;
    }
    stages[s] = shader;
  }
  GLuint id = gl.CreateProgram();
  gl.AttachShader(id, stages[0]);
  gl.AttachShader(id, stages[1]);
  gl.LinkProgram(id);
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
  auto at = [&](const char* name) { return gl.GetUniformLocation(id, name); };
  out.model = at("uModel");
  out.viewProjection = at("uViewProjection");
  out.normalMatrix = at("uNormalMatrix");
  out.color = at("uColor");
  out.lightDirection = at("uLightDirection");
  out.lightColor = at("uLightColor");
  out.skyAmbient = at("uSkyAmbient");
  out.groundAmbient = at("uGroundAmbient");
  out.projection = at("uProjection");
  out.texture = at("uTexture");
  return true;
}

bool GlRenderer::Initialize(const GlFunctions& gl, std::string& error) {
  Shutdown();
  gl_ = &gl;
  if (!BuildProgram(static_cast<int>(ShaderProgram::Lit), lit_, error) ||
      !BuildProgram(static_cast<int>(ShaderProgram::Particle), particle_, error) ||
      !BuildProgram(static_cast<int>(ShaderProgram::Ui), ui_, error)) {
    Shutdown();
    return false;
  }
  for (size_t p = 1; p < primitives_.size(); ++p)
    primitives_[p] = Upload(BuildPrimitive(static_cast<PrimitiveType>(p)));

  gl.GenVertexArrays(1, &particleVao_);
  gl.GenBuffers(1, &particleVbo_);
  gl.BindVertexArray(particleVao_);
  gl.BindBuffer(GL_ARRAY_BUFFER, particleVbo_);
  gl.EnableVertexAttribArray(0);
  gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ParticleVertex),
                         reinterpret_cast<void*>(offsetof(ParticleVertex, position)));
  gl.EnableVertexAttribArray(1);
  gl.VertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(ParticleVertex),
                         reinterpret_cast<void*>(offsetof(ParticleVertex, color)));

  gl.GenVertexArrays(1, &uiVao_);
  gl.GenBuffers(1, &uiVbo_);
  gl.GenBuffers(1, &uiIbo_);
  gl.BindVertexArray(uiVao_);
  gl.BindBuffer(GL_ARRAY_BUFFER, uiVbo_);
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
  gl.BindVertexArray(0);

  painter_ = std::make_unique<UiPainter>();
  painter_->SetAtlasUploader(
      [this](const unsigned char* pixels, int w, int h) { return UploadAtlas(pixels, w, h); });
  return true;
}

void GlRenderer::Shutdown() {
  if (!gl_) return;
  const GlFunctions& gl = *gl_;
  painter_.reset();
  for (GpuMesh& m : primitives_) Free(m);
  for (auto& [id, cached] : meshes_) Free(cached.gpu);
  meshes_.clear();
  for (Program* p : {&lit_, &particle_, &ui_}) {
    if (p->id) gl.DeleteProgram(p->id);
    *p = {};
  }
  for (uint32_t* vao : {&particleVao_, &uiVao_})
    if (*vao) gl.DeleteVertexArrays(1, vao), *vao = 0;
  for (uint32_t* buffer : {&particleVbo_, &uiVbo_, &uiIbo_})
    if (*buffer) gl.DeleteBuffers(1, buffer), *buffer = 0;
  if (atlasTexture_) gl.DeleteTextures(1, &atlasTexture_), atlasTexture_ = 0;
  for (uint32_t& texture : overlayTextures_) gl.DeleteTextures(1, &texture);
  overlayTextures_.clear();
  gl_ = nullptr;
}

GlRenderer::GpuMesh GlRenderer::Upload(const MeshData& data) {
  const GlFunctions& gl = *gl_;
  std::vector<MeshVertex> vertices(data.positions.size());
  for (size_t i = 0; i < vertices.size(); ++i)
    vertices[i] = {data.positions[i], i < data.normals.size() ? data.normals[i] : Vector3::up()};
  GpuMesh m;
  gl.GenVertexArrays(1, &m.vao);
  gl.GenBuffers(1, &m.vbo);
  gl.GenBuffers(1, &m.ibo);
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
  gl.BindVertexArray(0);
  m.indexCount = static_cast<int32_t>(data.indices.size());
  return m;
}

void GlRenderer::Free(GpuMesh& m) {
  if (!gl_) return;
  if (m.vao) gl_->DeleteVertexArrays(1, &m.vao);
  if (m.vbo) gl_->DeleteBuffers(1, &m.vbo);
  if (m.ibo) gl_->DeleteBuffers(1, &m.ibo);
  m = {};
}

const GlRenderer::GpuMesh* GlRenderer::ShapeOf(PrimitiveType primitive, const Ref<Mesh>& meshRef) {
  const Mesh* mesh = meshRef.get();
  if (primitive == PrimitiveType::None && mesh) primitive = mesh->primitive;
  if (primitive != PrimitiveType::None) {
    const GpuMesh& m = primitives_[static_cast<size_t>(primitive)];
    return m.indexCount > 0 ? &m : nullptr;
  }
  if (!mesh || mesh->triangles.empty()) return nullptr;
  CachedMesh& cached = meshes_[mesh->GetInstanceID()];
  const uint64_t hash = HashMesh(*mesh);
  if (!cached.mesh || cached.hash != hash) {
    Free(cached.gpu);
    cached.gpu = Upload(ToMeshData(*mesh));
    cached.mesh = meshRef;
    cached.hash = hash;
  }
  return cached.gpu.indexCount > 0 ? &cached.gpu : nullptr;
}

void* GlRenderer::UploadAtlas(const unsigned char* pixels, int width, int height) {
  const GlFunctions& gl = *gl_;
  if (!atlasTexture_) gl.GenTextures(1, &atlasTexture_);
  gl.BindTexture(GL_TEXTURE_2D, atlasTexture_);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  gl.TexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
  return reinterpret_cast<void*>(static_cast<intptr_t>(atlasTexture_));
}

void* GlRenderer::UploadAlphaTexture(const unsigned char* pixels, int width, int height) {
  const GlFunctions& gl = *gl_;
  uint32_t texture = 0;
  gl.GenTextures(1, &texture);
  overlayTextures_.push_back(texture);
  gl.BindTexture(GL_TEXTURE_2D, texture);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  gl.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
  gl.TexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, pixels);
  return reinterpret_cast<void*>(static_cast<intptr_t>(texture));
}

void GlRenderer::RenderFrame(int width, int height, int originX, int originY) {
  if (!gl_ || width <= 0 || height <= 0) return;
  const GlFunctions& gl = *gl_;
  originX_ = originX;
  originY_ = originY;
  gl.Viewport(originX, originY, width, height);
  gl.Enable(GL_SCISSOR_TEST);  // the clear stays inside the picture
  gl.Scissor(originX, originY, width, height);
  const Camera* camera = Engine::HasCurrent() ? Camera::main() : nullptr;
  const Color bg = camera ? camera->backgroundColor : Color::black();
  gl.ClearColor(bg.r, bg.g, bg.b, 1.f);
  gl.DepthMask(GL_TRUE);
  gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  gl.Disable(GL_SCISSOR_TEST);
  if (camera) DrawScene(width, height);
  DrawUi(painter_->Paint(width, height), width, height);
  if (overlay_)
    if (const ImDrawData* overlay = overlay_(width, height)) DrawUi(*overlay, width, height);
  gl.BindVertexArray(0);
}

void GlRenderer::DrawScene(int width, int height) {
  const GlFunctions& gl = *gl_;
  const Camera& camera = *Camera::main();
  const Transform& eye = camera.transform();
  const float aspect = static_cast<float>(width) / static_cast<float>(height);
  const Matrix4 viewProjection =
      Matrix4::CameraProjection(camera.fieldOfView, aspect, camera.nearClipPlane, camera.farClipPlane) *
      Matrix4::CameraView(eye.position(), eye.rotation());

  struct Draw {
    const GpuMesh* mesh;
    Matrix4 model;
    Matrix3 normal;
    Color color;
    float distance;
  };
  std::vector<Draw> opaque, transparent;
  auto add = [&](const Renderer& r, PrimitiveType primitive, const Ref<Mesh>& mesh) {
    if (!Drawn(r)) return;
    const GpuMesh* gpu = ShapeOf(primitive, mesh);
    if (!gpu) return;
    const Transform& t = r.transform();
    const Vector3 scale = t.lossyScale();
    Draw d{gpu, Matrix4::TRS(t.position(), t.rotation(), scale), Matrix3::Normal(t.rotation(), scale),
           SurfaceColor(r), Vector3::Distance(t.position(), eye.position())};
    if (d.color.a <= 0.f) return;
    (d.color.a < 1.f ? transparent : opaque).push_back(d);
  };
  for (const MeshRenderer* r : FindObjectsOfType<MeshRenderer>()) add(*r, r->primitive, r->mesh);
  for (const SkinnedMeshRenderer* r : FindObjectsOfType<SkinnedMeshRenderer>())
    add(*r, PrimitiveType::None, r->sharedMesh);
  for (auto it = meshes_.begin(); it != meshes_.end();) {  // uploads of meshes that are gone
    if (it->second.mesh) {
      ++it;
      continue;
    }
    Free(it->second.gpu);
    it = meshes_.erase(it);
  }
  std::sort(transparent.begin(), transparent.end(),
            [](const Draw& a, const Draw& b) { return a.distance > b.distance; });

  const Vector3 light = kLightDirection.normalized();
  gl.UseProgram(lit_.id);
  gl.UniformMatrix4fv(lit_.viewProjection, 1, GL_FALSE, viewProjection.data());
  gl.Uniform3f(lit_.lightDirection, light.x, light.y, light.z);
  gl.Uniform3f(lit_.lightColor, kLightColor.x, kLightColor.y, kLightColor.z);
  gl.Uniform3f(lit_.skyAmbient, kSkyAmbient.x, kSkyAmbient.y, kSkyAmbient.z);
  gl.Uniform3f(lit_.groundAmbient, kGroundAmbient.x, kGroundAmbient.y, kGroundAmbient.z);
  gl.Enable(GL_DEPTH_TEST);
  gl.DepthFunc(GL_LEQUAL);
  gl.Enable(GL_CULL_FACE);
  gl.CullFace(GL_BACK);
  auto draw = [&](const Draw& d) {
    gl.FrontFace(d.model.Determinant3() < 0.f ? GL_CCW : GL_CW);
    gl.UniformMatrix4fv(lit_.model, 1, GL_FALSE, d.model.data());
    gl.UniformMatrix3fv(lit_.normalMatrix, 1, GL_FALSE, d.normal.data());
    gl.Uniform4f(lit_.color, d.color.r, d.color.g, d.color.b, d.color.a);
    gl.BindVertexArray(d.mesh->vao);
    gl.DrawElements(GL_TRIANGLES, d.mesh->indexCount, GL_UNSIGNED_INT, nullptr);
  };
  gl.Disable(GL_BLEND);
  gl.DepthMask(GL_TRUE);
  for (const Draw& d : opaque) draw(d);
  gl.Enable(GL_BLEND);
  gl.BlendEquation(GL_FUNC_ADD);
  gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  gl.DepthMask(GL_FALSE);
  for (const Draw& d : transparent) draw(d);
  gl.FrontFace(GL_CW);

  DrawParticles(camera, viewProjection);
  gl.DepthMask(GL_TRUE);
  gl.Disable(GL_DEPTH_TEST);
  gl.Disable(GL_CULL_FACE);
}

void GlRenderer::DrawParticles(const Camera& camera, const Matrix4& viewProjection) {
  const GlFunctions& gl = *gl_;
  std::vector<ParticleVertex> vertices;
  const Quaternion eye = camera.transform().rotation();
  const Vector3 right = eye * Vector3::right(), up = eye * Vector3::up();
  for (const ParticleSystem* system : FindObjectsOfType<ParticleSystem>()) {
    if (!Drawn(*system)) continue;
    for (const Particle& p : system->particles()) {
      const float half = p.size * 0.5f, angle = p.rotation * Mathf::Deg2Rad;
      const float c = std::cos(angle) * half, s = std::sin(angle) * half;
      // The square's corners, turned about the view axis.
      const Vector3 a = right * c + up * s, b = right * -s + up * c;
      const Vector3 corners[4] = {p.position - a - b, p.position + a - b, p.position + a + b,
                                  p.position - a + b};
      ParticleVertex v{};
      v.color[0] = Byte(p.color.r), v.color[1] = Byte(p.color.g), v.color[2] = Byte(p.color.b),
      v.color[3] = Byte(p.color.a);
      for (int i : {0, 1, 2, 0, 2, 3}) {
        v.position = corners[i];
        vertices.push_back(v);
      }
    }
  }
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
}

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
  const Matrix4 projection = Matrix4::PixelProjection(static_cast<float>(width), static_cast<float>(height));
  gl.UniformMatrix4fv(ui_.projection, 1, GL_FALSE, projection.data());
  gl.Uniform1i(ui_.texture, 0);
  gl.ActiveTexture(GL_TEXTURE0);
  gl.BindVertexArray(uiVao_);
  gl.BindBuffer(GL_ARRAY_BUFFER, uiVbo_);
  gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIbo_);
  const GLenum indexType = sizeof(ImDrawIdx) == 2 ? GL_UNSIGNED_SHORT : GL_UNSIGNED_INT;
  for (int l = 0; l < data.CmdListsCount; ++l) {
    const ImDrawList& list = *data.CmdLists[l];
    gl.BufferData(GL_ARRAY_BUFFER,
                  static_cast<GLsizeiptr>(list.VtxBuffer.Size) * static_cast<GLsizeiptr>(sizeof(ImDrawVert)),
                  list.VtxBuffer.Data, GL_STREAM_DRAW);
    gl.BufferData(GL_ELEMENT_ARRAY_BUFFER,
                  static_cast<GLsizeiptr>(list.IdxBuffer.Size) * static_cast<GLsizeiptr>(sizeof(ImDrawIdx)),
                  list.IdxBuffer.Data, GL_STREAM_DRAW);
    for (const ImDrawCmd& cmd : list.CmdBuffer) {
      if (cmd.UserCallback || cmd.ElemCount == 0) continue;
      const ImVec4 clip = cmd.ClipRect;
      const float x0 = std::max(clip.x, 0.f), y0 = std::max(clip.y, 0.f);
      const float x1 = std::min(clip.z, static_cast<float>(width)),
                  y1 = std::min(clip.w, static_cast<float>(height));
      if (x1 <= x0 || y1 <= y0) continue;
      gl.Scissor(originX_ + static_cast<GLint>(x0), originY_ + static_cast<GLint>(static_cast<float>(height) - y1),
                 static_cast<GLsizei>(x1 - x0), static_cast<GLsizei>(y1 - y0));
      gl.BindTexture(GL_TEXTURE_2D, static_cast<GLuint>(reinterpret_cast<intptr_t>(cmd.TextureId)));
      gl.DrawElementsBaseVertex(
          GL_TRIANGLES, static_cast<GLsizei>(cmd.ElemCount), indexType,
          reinterpret_cast<void*>(static_cast<uintptr_t>(cmd.IdxOffset) * sizeof(ImDrawIdx)),
          static_cast<GLint>(cmd.VtxOffset));
    }
  }
  gl.Disable(GL_SCISSOR_TEST);
}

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
  FlipRows(image);
  return image;
}

}  // namespace engine::gl
