#pragma once
// The renderer's GLSL programs. Each body is written once in the common subset of GLSL 3.30 core
// and GLSL ES 3.00 (explicit attribute and output locations, in/out, texture()); only the header
// differs: the version line and, for ES, default precisions. The desktop window compiles the
// Desktop330 form; a phone build compiles Es300.
//
// Attribute locations, per program:
//   Lit       0 position (vec3), 1 normal (vec3); per instance: 2-5 the model matrix's columns
//             (vec4), 6-8 the normal matrix's columns (vec3), 9 colour (vec4)
//   Shadow    0 position (vec3); per instance: 2-5 the model matrix's columns (vec4)
//   Particle  0 position (vec3), 1 colour (vec4)
//   Ui        0 position (vec2, pixels, y down), 1 texture coordinate (vec2), 2 colour (vec4)

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine::gl {

enum class GlslDialect : uint8_t { Desktop330, Es300 };
enum class ShaderStage : uint8_t { Vertex, Fragment };
enum class ShaderProgram : uint8_t {
  Lit,       ///< instanced meshes: one directional light with a filtered shadow map and a
             ///< sky/ground ambient over the material colour
  Particle,  ///< unlit vertex colours
  Ui,        ///< screen canvas and GUI: vertex colour times the font atlas's coverage
  Shadow,    ///< instanced meshes into the light's depth map; no colour
};
inline constexpr std::array<ShaderProgram, 4> kShaderPrograms = {ShaderProgram::Lit, ShaderProgram::Particle,
                                                                 ShaderProgram::Ui, ShaderProgram::Shadow};

const char* ShaderProgramName(ShaderProgram program);
// The first lines of every shader of that dialect and stage.
std::string_view ShaderHeader(GlslDialect dialect, ShaderStage stage);
// The complete source: header, then body.
std::string ShaderSource(ShaderProgram program, ShaderStage stage, GlslDialect dialect);

}  // namespace engine::gl
