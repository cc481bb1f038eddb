#pragma once
// GlRenderer: draws the current engine's scene with OpenGL 3.3 core, in this order:
//   1. with a main camera and a Light::main() that has shadows: the light's depth map of every
//      opaque renderer, fitted to the part of the camera's view within the light's
//      shadowDistance (and to the scene's bounds), its texels kept still while the view moves, its
//      size and filter chosen by the picture's height as drawn (ChooseShadowMap);
//   2. clear the picture to Camera::main()'s background colour (black with no main camera);
//   3. through the main camera: every enabled MeshRenderer and SkinnedMeshRenderer on an active
//      object — its shape (a primitive, round ones cut by their size on screen: SetLevelOfDetail,
//      or its mesh) lit by the light (Light.h; without one a
//      fixed light without shadows) and its sky/ground ambient, in the colour of its first shared
//      material ("_BaseColor", else "_Color", else white). Opaque ones first; ones with alpha
//      below 1 after them, far to near, blended and without depth writes;
//   4. the particles of every enabled particle system on an active object, as camera-facing
//      squares of their size, colour and rotation, blended, in one draw;
//   5. the screen canvases, then the immediate-mode GUI (UiPainter.h), blended, without depth;
//   6. the overlay, if one is set (SetOverlay).
// Draw calls: renderers of one shape, cut and winding are drawn as instances of one call, in the
// shadow map and in the view alike; consecutive transparent ones of one shape and cut share a call
// too. So a frame costs about two calls per shape and cut in use, one for particles and the UI's
// commands, whatever the number of objects. stats() (and RenderStats::lastFrame()) count them.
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
#include "engine/gl/PrimitiveMeshes.h"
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
  // The shadow map a picture of `pictureHeight` drawn pixels gets: a square of the power of two
  // nearest half that height, at least 512 and at most the light's shadowResolution (and what the
  // GPU can hold); filtered over 4 x 4 texels (the light's Soft) only where a texel spans 1.5
  // pixels or more and would show its steps, else with one bilinear comparison. A browser page
  // whose render scale shrinks its drawing buffer so draws a smaller map, and filters it less.
  struct ShadowMapChoice {
    int side = 0;  ///< texels
    bool soft = false;
  };
  static ShadowMapChoice ChooseShadowMap(int pictureHeight, int lightResolution, bool lightSoft, int maxTextureSize);
  // Level of detail (on by default): each round primitive (sphere, capsule, cylinder) is drawn
  // with the coarsest cut (PrimitiveDetail), round its axis and along its profile each by its own
  // radius, whose outline strays from the true curve by at most kMaxStrayPixels where it stands on
  // screen (under a pixel: a faint shade on a multisampled edge at most). It casts its shadow with
  // the coarsest cut that strays by at most kMaxStrayTexels in the shadow map, never finer than
  // Coarse. Off: every one is drawn in full and casts with the Coarse cut (for comparing pictures).
  void SetLevelOfDetail(bool on) { levelOfDetail_ = on; }
  static constexpr float kMaxStrayPixels = 0.75f;
  static constexpr float kMaxStrayTexels = 0.5f;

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
  };
  // One drawn object, as the instance attributes carry it (ShaderSources.h, locations 2-9).
  using Instance = DrawInstance;
  struct Batch {  // a draw list's batch (or the part of it at one detail) with its GPU shape
    const GpuMesh* mesh;
    PrimitiveType round;  // the round primitive it draws, else None
    float roundRadius, profileRadius;  // of a round primitive: the largest of its instances', world units
    bool mirrored;
    int first, count;  // in instances_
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
    bool soft = false;    // this frame's filter (ChooseShadowMap)
  };

  bool BuildProgram(int which, Program& out, std::string& error);
  GpuMesh Upload(const MeshData& data);
  void Free(GpuMesh& mesh);
  const GpuMesh* ShapeOf(const ShapeKey& shape);
  void DrawScene(int width, int height);
  // Clears the picture's rectangle (at the origin of the frame being drawn) of the default framebuffer.
  void ClearPicture(Color background, int width, int height);
  // Where the camera looks from, for sizing shapes on screen.
  struct Eye {
    Vector3 position, forward;  // world space; forward unit length
    float pixelsPerUnit;        // drawn pixels across one world unit at a depth of one unit
  };
  // Resolves the draw list's batches to GPU shapes, splits those of round primitives by the detail
  // each instance is drawn at, and uploads the instances in that order.
  void PrepareBatches(const Eye& eye);
  // Each instance's radii and the cut it is drawn with in the view (details_).
  void ChooseDetails(const Eye& eye, PrimitiveType type, const Instance* instances, int count);
  // What the shadow map draws for a batch.
  const GpuMesh& CasterOf(const Batch& batch, float texelWorld) const;
  void PointInstances(const Batch& batch, const GpuMesh& shape);
  void DrawBatch(const Batch& batch, const GpuMesh& shape, int32_t& calls);
  bool PrepareShadowMap(int size);
  // Fits the light's box and draws the depth map; answers false when there is nothing to shadow.
  bool DrawShadowMap(const Camera& camera, float aspect, int pictureHeight, const Light& light,
                     Matrix4& lightViewProjection, float& texelWorld);
  void DrawParticles(const Matrix4& viewProjection);
  void DrawUi(const ImDrawData& data, int width, int height);
  void* UploadAtlas(const unsigned char* pixels, int width, int height);

  const GlFunctions* gl_ = nullptr;
  Program lit_, particle_, ui_, shadow_;
  // The built-in shapes by cut (round * kPrimitiveDetails + profile, each a PrimitiveDetail), then
  // PrimitiveType: flat shapes only in full, cylinders only with the full profile (they have no
  // rings), spheres and capsules in every cut.
  static constexpr int kCuts = kPrimitiveDetails * kPrimitiveDetails;
  std::array<std::array<GpuMesh, 7>, kCuts> primitives_{};
  const GpuMesh& Cut(PrimitiveType type, PrimitiveDetail round, PrimitiveDetail profile) const;
  std::unordered_map<int, CachedMesh> meshes_;  // by the mesh's instance id
  uint32_t particleVao_ = 0, particleVbo_ = 0;
  uint32_t uiVao_ = 0, uiVbo_ = 0, uiIbo_ = 0;
  uint32_t atlasTexture_ = 0;
  uint32_t instanceVbo_ = 0;
  int maxTextureSize_ = 2048;
  bool levelOfDetail_ = true;
  ShadowMap shadowMap_;
  // This frame's objects, reused from frame to frame so steady play allocates nothing here.
  DrawList drawList_;
  std::vector<Batch> opaqueBatches_, transparentBatches_;
  std::vector<Instance> instances_;  // the draw list's, batch by batch, each split by detail
  struct Sized {
    float roundRadius, profileRadius;  // world units
    const GpuMesh* mesh;               // the cut it is drawn with
  };
  std::vector<Sized> details_;  // of the batch being split, per instance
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
