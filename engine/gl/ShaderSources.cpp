/*
 * Holds the GLSL bodies as string constants and joins one of them to the header for the wanted
 * dialect and stage. ShaderSource puts the header first, because #version has to come before any
 * other code, and then appends what Body picks. The lit and shadow programs work as a pair: the
 * shadow pass fills a depth map, and the lit vertex shader computes the coordinates with which its
 * fragment shader looks that map up. Nothing is kept between calls.
 */
#include "engine/gl/ShaderSources.h"

namespace engine::gl {

namespace {

// Per-instance attributes, shared by the lit and the shadow programs: the model matrix's columns,
// the normal matrix's columns and the material colour.
constexpr std::string_view kLitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aModel0;
layout(location = 3) in vec4 aModel1;
layout(location = 4) in vec4 aModel2;
layout(location = 5) in vec4 aModel3;
layout(location = 6) in vec3 aNormal0;
layout(location = 7) in vec3 aNormal1;
layout(location = 8) in vec3 aNormal2;
layout(location = 9) in vec4 aColor;
uniform mat4 uViewProjection;
uniform mat4 uLightViewProjection;  // world to the shadow map's clip space
uniform highp vec3 uLightDirection;  // world space, towards the light, unit length
uniform float uShadowBias;          // world units towards the light
uniform float uShadowNormalBias;    // world units along the surface normal
out vec3 vNormal;
out vec4 vColor;
out highp vec3 vShadow;  // shadow-map coordinates (0..1) and depth (0..1)
void main() {
  mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
  vec4 world = model * vec4(aPosition, 1.0);
  vec3 normal = mat3(aNormal0, aNormal1, aNormal2) * aNormal;
  vNormal = normal;
  vColor = aColor;
  // Moving the receiver towards the light and out along its normal before the lookup keeps a
  // surface from shadowing itself (acne) without lifting the shadow off its caster's foot.
  float len = length(normal);
  vec3 unitNormal = len > 0.0 ? normal / len : vec3(0.0);
  float slope = 1.0 - clamp(dot(unitNormal, uLightDirection), 0.0, 1.0);
  vec3 offset = uLightDirection * uShadowBias + unitNormal * (uShadowNormalBias * (0.25 + slope));
  vec4 shadow = uLightViewProjection * vec4(world.xyz + offset, 1.0);
  vShadow = shadow.xyz / shadow.w * 0.5 + 0.5;
  gl_Position = uViewProjection * world;
}
)";

// Shadow scales only the direct light, so ambient still reaches shadowed surfaces: with strength
// 0.6 and two of the four samples lit, Lit() gives 1 - 0.6 * 0.5 = 0.7. Surfaces turned away from
// the light skip the lookup, since their diffuse term is already 0. The normal is normalised again
// because interpolation between vertices shortens it. Its y picks the ambient: 1 gives pure sky, 0
// an even mix, -1 pure ground.
constexpr std::string_view kLitFragment = R"(
in vec3 vNormal;
in vec4 vColor;
in highp vec3 vShadow;
uniform highp vec3 uLightDirection;  // world space, towards the light, unit length (highp: both stages)
uniform vec3 uLightColor;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
uniform highp sampler2DShadow uShadowMap;
uniform float uShadowStrength;  // 0: no shadow map is bound
uniform int uShadowSoft;        // 1: 4 bilinear comparisons (4 x 4 texels), 0: one
uniform highp vec2 uShadowTexel;
layout(location = 0) out vec4 fragColor;
float Lit() {
  if (uShadowStrength <= 0.0) return 1.0;
  // Outside the map's box nothing is known to cast: lit.
  if (any(lessThan(vShadow, vec3(0.0))) || any(greaterThan(vShadow, vec3(1.0)))) return 1.0;
  float lit = 0.0;
  if (uShadowSoft == 1) {
    // Four bilinear comparisons a texel off centre: a filter over 4 x 4 texels.
    vec2 d = uShadowTexel;
    lit = texture(uShadowMap, vShadow + vec3(-d.x, -d.y, 0.0)) + texture(uShadowMap, vShadow + vec3(d.x, -d.y, 0.0)) +
          texture(uShadowMap, vShadow + vec3(-d.x, d.y, 0.0)) + texture(uShadowMap, vShadow + vec3(d.x, d.y, 0.0));
    lit *= 0.25;
  } else {
    lit = texture(uShadowMap, vShadow);
  }
  return 1.0 - uShadowStrength * (1.0 - lit);
}
void main() {
  vec3 n = normalize(vNormal);
  float facing = dot(n, uLightDirection);
  float diffuse = max(facing, 0.0);
  if (diffuse > 0.0) diffuse *= Lit();
  vec3 ambient = mix(uGroundAmbient, uSkyAmbient, 0.5 + 0.5 * n.y);
  fragColor = vec4(vColor.rgb * (ambient + uLightColor * diffuse), vColor.a);
}
)";

// The transform must stay in step with the lit vertex shader's: both use the same model columns
// and uLightViewProjection, or the depths compared later would not belong to the same points. No
// bias is applied here; the lit shader offsets the receiving side instead.
constexpr std::string_view kShadowVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec4 aModel0;
layout(location = 3) in vec4 aModel1;
layout(location = 4) in vec4 aModel2;
layout(location = 5) in vec4 aModel3;
uniform mat4 uLightViewProjection;
void main() {
  gl_Position = uLightViewProjection * (mat4(aModel0, aModel1, aModel2, aModel3) * vec4(aPosition, 1.0));
}
)";

// The body is empty because depth comes from gl_Position without any help. The stage still has to
// exist, as an ES 3.00 program does not link without a fragment shader.
constexpr std::string_view kShadowFragment = R"(
void main() {
}
)";

// There is no model matrix, so positions must already be in world space.
constexpr std::string_view kParticleVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProjection;
out vec4 vColor;
void main() {
  vColor = aColor;
  gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// Colour and alpha pass through unchanged; how they mix with the background depends on the blend
// state at the draw call.
constexpr std::string_view kParticleFragment = R"(
in vec4 vColor;
layout(location = 0) out vec4 fragColor;
void main() {
  fragColor = vColor;
}
)";

// Every vertex gets z 0, so depth cannot separate overlapping elements and the draw order has to.
// Positions are in pixels with y down, which uProjection must turn into clip space.
constexpr std::string_view kUiVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform mat4 uProjection;
out vec2 vUV;
out vec4 vColor;
void main() {
  vUV = aUV;
  vColor = aColor;
  gl_Position = uProjection * vec4(aPosition, 0.0, 1.0);
}
)";

// Coverage scales alpha and leaves the colour alone, so glyph edges fade without darkening: alpha
// 0.8 at coverage 0.5 gives 0.4. Solid shapes use this shader too, so their texture coordinates
// must point at a texel of full coverage.
constexpr std::string_view kUiFragment = R"(
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uTexture;  // single channel: coverage in red
layout(location = 0) out vec4 fragColor;
void main() {
  fragColor = vec4(vColor.rgb, vColor.a * texture(uTexture, vUV).r);
}
)";

// With no default case, a compiler can warn when a new program is missing here. The empty view
// after the switch is reached only by a value outside the enum, and ShaderSource would then return
// the header alone.
std::string_view Body(ShaderProgram program, ShaderStage stage) {
  const bool vertex = stage == ShaderStage::Vertex;
  switch (program) {
    case ShaderProgram::Lit:
      return vertex ? kLitVertex : kLitFragment;
    case ShaderProgram::Particle:
      return vertex ? kParticleVertex : kParticleFragment;
    case ShaderProgram::Ui:
      return vertex ? kUiVertex : kUiFragment;
    case ShaderProgram::Shadow:
      return vertex ? kShadowVertex : kShadowFragment;
  }
  return {};
}

}  // namespace

// The names are string literals, so the pointer stays valid for the whole run and needs no
// freeing.
const char* ShaderProgramName(ShaderProgram program) {
  switch (program) {
    case ShaderProgram::Lit:
      return "Lit";
    case ShaderProgram::Particle:
      return "Particle";
    case ShaderProgram::Ui:
      return "Ui";
    case ShaderProgram::Shadow:
      return "Shadow";
  }
  return "?";
}

// Each header ends in a newline, because a #version line must stand by itself. As mediump is the
// ES fragment default, values that need more, such as vShadow and uShadowTexel, ask for highp in
// the body.
std::string_view ShaderHeader(GlslDialect dialect, ShaderStage stage) {
  if (dialect == GlslDialect::Desktop330) return "#version 330 core\n";
  // ES has no default float precision in fragment shaders; vertex shaders default to highp.
  return stage == ShaderStage::Vertex ? "#version 300 es\nprecision highp float;\n"
                                      : "#version 300 es\nprecision mediump float;\n";
}

std::string ShaderSource(ShaderProgram program, ShaderStage stage, GlslDialect dialect) {
  std::string source(ShaderHeader(dialect, stage));
  source += Body(program, stage);
  return source;
}

}  // namespace engine::gl
