#include "engine/gl/ShaderSources.h"

namespace engine::gl {

namespace {

constexpr std::string_view kLitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
uniform mat4 uModel;
uniform mat4 uViewProjection;
uniform mat3 uNormalMatrix;
out vec3 vNormal;
void main() {
  vNormal = uNormalMatrix * aNormal;
  gl_Position = uViewProjection * (uModel * vec4(aPosition, 1.0));
}
)";

constexpr std::string_view kLitFragment = R"(
in vec3 vNormal;
uniform vec4 uColor;
uniform vec3 uLightDirection;  // world space, towards the light, unit length
uniform vec3 uLightColor;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
layout(location = 0) out vec4 fragColor;
void main() {
  vec3 n = normalize(vNormal);
  float diffuse = max(dot(n, uLightDirection), 0.0);
  vec3 ambient = mix(uGroundAmbient, uSkyAmbient, 0.5 + 0.5 * n.y);
  fragColor = vec4(uColor.rgb * (ambient + uLightColor * diffuse), uColor.a);
}
)";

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

constexpr std::string_view kParticleFragment = R"(
in vec4 vColor;
layout(location = 0) out vec4 fragColor;
void main() {
  fragColor = vColor;
}
)";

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

constexpr std::string_view kUiFragment = R"(
in vec2 vUV;
in vec4 vColor;
uniform sampler2D uTexture;  // single channel: coverage in red
layout(location = 0) out vec4 fragColor;
void main() {
  fragColor = vec4(vColor.rgb, vColor.a * texture(uTexture, vUV).r);
}
)";

std::string_view Body(ShaderProgram program, ShaderStage stage) {
  const bool vertex = stage == ShaderStage::Vertex;
  switch (program) {
    case ShaderProgram::Lit:
      return vertex ? kLitVertex : kLitFragment;
    case ShaderProgram::Particle:
      return vertex ? kParticleVertex : kParticleFragment;
    case ShaderProgram::Ui:
      return vertex ? kUiVertex : kUiFragment;
  }
  return {};
}

}  // namespace

const char* ShaderProgramName(ShaderProgram program) {
  switch (program) {
    case ShaderProgram::Lit:
      return "Lit";
    case ShaderProgram::Particle:
      return "Particle";
    case ShaderProgram::Ui:
      return "Ui";
  }
  return "?";
}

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
