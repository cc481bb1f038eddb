#pragma once
// GlRenderer: draws the current engine's scene with OpenGL 3.3 core, in this order:
//   1. with a main camera and a Light::main() that has shadows: the light's depth map of every
//      opaque renderer, fitted to the part of the camera's view within the light's
//      shadowDistance (and to the scene's bounds), its texels kept still while the view moves;
//   2. clear the picture to Camera::main()'s background colour (black with no main camera);
//   3. through the main camera: every enabled MeshRenderer and SkinnedMeshRenderer on an active
//      object — its shape (a primitive, or its mesh) lit by the light (Light.h; without one a
//      fixed light without shadows) and its sky/ground ambient, in the colour of its first shared
//      material ("_BaseColor", else "_Color", else white). Opaque ones first; ones with alpha
//      below 1 after them, far to near, blended and without depth writes;
//   4. the particles of every enabled particle system on an active object, as camera-facing
//      squares of their size, colour and rotation, blended, in one draw;
//   5. the screen canvases, then the immediate-mode GUI (UiPainter.h), blended, without depth;
//   6. the overlay, if one is set (SetOverlay).
// Draw calls: renderers of one shape (and one winding) are drawn as instances of one call, in the
// shadow map and in the view alike; consecutive transparent ones of one shape share a call too.
// So a frame costs about two calls per shape in use, one for particles and the UI's commands,
// whatever the number of objects. stats() (and RenderStats::lastFrame()) count them.
// Meshes the game makes are uploaded when first drawn and again when their data change; the
// upload of a mesh that is gone is freed. Front faces are clockwise (Matrix4.h); a mirroring scale
// flips the winding for that draw.
// Needs a current GL 3.3 context for its whole life (Initialize to Shutdown). Main thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/gl/GlFunctions.h"
#include "engine/gl/Matrix4.h"
#include "engine/gl/Screenshot.h"
#include "engine/math/Color.h"
#include "engine/render/DrawList.h"
#include "engine/render/Mesh.h"
#include "engine/render/PrimitiveType.h"
#include "engine/render/RenderStats.h"
#include "engine/scene/Ref.h"

struct ImDrawData;

namespace engine {
class Camera;
class Light;
}

namespace engine::gl {

class UiPainter;
struct MeshData;

class GlRenderer {
 public:
  // World-space direction towards the fixed light, and the light's and the ambients' colours.
  static constexpr Vector3 kLightDirection{-0.4f, 1.f, -0.6f};  // normalised on use
  static constexpr Vector3 kLightColor{0.62f, 0.6f, 0.57f};
  static constexpr Vector3 kSkyAmbient{0.52f, 0.54f, 0.58f};
  static constexpr Vector3 kGroundAmbient{0.32f, 0.3f, 0.3f};

  GlRenderer();
  ~GlRenderer();
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  // Compiles the programs and uploads the built-in shapes. Answers false, with the reason, when
  // the context cannot run them.
  bool Initialize(const GlFunctions& gl, std::string& error);
  // Frees every GL object (the context must still be current). Also done by the destructor.
  void Shutdown();
  // The context went with every object in it (a browser's lost WebGL context): forgets them all
  // without a GL call. Initialize again on the restored context; meshes upload anew when drawn.
  void ForgetContext();
  // The most texels a side of the shadow map (0: the light's own shadowResolution). A browser page
  // keeps it near its picture's height, so a smaller drawing buffer draws a smaller depth map too.
  void SetShadowMapLimit(int texels) { shadowMapLimit_ = texels; }
  // Round primitives (sphere, capsule, cylinder) drawn in the view with their shadow casters'
  // coarse shape (PrimitiveMeshes.h): a fifth of the triangles, which a software GL feels, and no
  // facet a small picture could show.
  void SetCoarseRoundShapes(bool coarse) { coarseRoundShapes_ = coarse; }

  // Draws one frame of the current engine into the width x height pixels of the default
  // framebuffer whose bottom-left corner is at (originX, originY); the rest is left untouched.
  // With a pixel scale, those are the picture's layout pixels (the screen the game and its canvases
  // see), and each is drawn as pixelScale framebuffer pixels.
  void RenderFrame(int width, int height, int originX = 0, int originY = 0);
  // Framebuffer pixels per layout pixel (default 1). A browser page draws fewer pixels while its
  // frames run long this way, and the game's screen, pointer positions and layout stay as they were.
  void SetPixelScale(float scale) { pixelScale_ = scale > 0.f ? scale : 1.f; }
  // The back buffer as it is now, rows top first, opaque.
  PixelImage ReadBackBuffer(int width, int height) const;
  // What the last RenderFrame drew.
  const RenderStats& stats() const { return stats_; }
  // Waits until the GPU has finished every command given so far (for timing).
  void Finish() const;

  // Drawn over everything else, after the screen UI (the inspector): called each frame with the
  // drawable's size, answers ImGui draw data whose textures are single-channel coverage, or
  // nullptr for nothing.
  using Overlay = std::function<const ImDrawData*(int width, int height)>;
  void SetOverlay(Overlay overlay) { overlay_ = std::move(overlay); }
  // Uploads a single-channel texture (an overlay's font atlas); answers its id for draw commands.
  // Freed with the renderer.
  void* UploadAlphaTexture(const unsigned char* pixels, int width, int height);

 private:
  struct GpuMesh {
    uint32_t vao = 0, vbo = 0, ibo = 0;
    int32_t indexCount = 0;
    Vector3 boundsMin, boundsMax;  // local space
    const GpuMesh* caster = nullptr;  // what the shadow map draws instead (a coarser shape), if any
  };
  // One drawn object, as the instance attributes carry it (ShaderSources.h, locations 2-9).
  using Instance = DrawInstance;
  struct Batch {  // a draw list's batch with its GPU shape
    const GpuMesh* mesh;
    bool mirrored;
    int first, count;  // in the draw list's instances
  };
  struct CachedMesh {
    Ref<Mesh> mesh;
    uint64_t hash = 0;
    GpuMesh gpu;
  };
  struct Program {
    uint32_t id = 0;
    int32_t viewProjection = -1;
    int32_t lightDirection = -1, lightColor = -1, skyAmbient = -1, groundAmbient = -1;
    int32_t projection = -1, texture = -1;
    int32_t lightViewProjection = -1, shadowMap = -1, shadowStrength = -1, shadowSoft = -1, shadowTexel = -1;
    int32_t shadowBias = -1, shadowNormalBias = -1;
  };
  struct ShadowMap {
    uint32_t framebuffer = 0, texture = 0;
    int size = 0;
    bool failed = false;  // the driver refused this size: no shadows until the size changes
  };

  bool BuildProgram(int which, Program& out, std::string& error);
  GpuMesh Upload(const MeshData& data);
  void Free(GpuMesh& mesh);
  const GpuMesh* ShapeOf(const ShapeKey& shape);
  void DrawScene(int width, int height);
  // Clears the picture's rectangle (at the origin of the frame being drawn) of the default framebuffer.
  void ClearPicture(Color background, int width, int height);
  // Resolves the draw list's batches to GPU shapes and uploads its instances.
  void PrepareBatches();
  void PointInstances(const Batch& batch, const GpuMesh& shape);
  void DrawBatch(const Batch& batch, const GpuMesh& shape, int32_t& calls);
  bool PrepareShadowMap(int size);
  // Fits the light's box and draws the depth map; answers false when there is nothing to shadow.
  bool DrawShadowMap(const Camera& camera, float aspect, const Light& light, Matrix4& lightViewProjection,
                     float& texelWorld);
  void DrawParticles(const Matrix4& viewProjection);
  void DrawUi(const ImDrawData& data, int width, int height);
  void* UploadAtlas(const unsigned char* pixels, int width, int height);

  const GlFunctions* gl_ = nullptr;
  Program lit_, particle_, ui_, shadow_;
  std::array<GpuMesh, 7> primitives_{};         // by PrimitiveType
  std::array<GpuMesh, 7> coarsePrimitives_{};   // by PrimitiveType, round ones only
  std::unordered_map<int, CachedMesh> meshes_;  // by the mesh's instance id
  uint32_t particleVao_ = 0, particleVbo_ = 0;
  uint32_t uiVao_ = 0, uiVbo_ = 0, uiIbo_ = 0;
  uint32_t atlasTexture_ = 0;
  uint32_t instanceVbo_ = 0;
  int maxTextureSize_ = 2048;
  int shadowMapLimit_ = 0;
  bool coarseRoundShapes_ = false;
  ShadowMap shadowMap_;
  // This frame's objects, reused from frame to frame so steady play allocates nothing here.
  DrawList drawList_;
  std::vector<Batch> opaqueBatches_, transparentBatches_;
  RenderStats stats_;
  int originX_ = 0, originY_ = 0;  // of the frame being drawn
  float pixelScale_ = 1.f;
  // A position or length in layout pixels, in framebuffer pixels.
  int Drawn(float layoutPixels) const;
  std::unique_ptr<UiPainter> painter_;
  Overlay overlay_;
  std::vector<uint32_t> overlayTextures_;
};

}  // namespace engine::gl
