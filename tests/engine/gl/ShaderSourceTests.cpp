/*
 * Generates the source of each shader program for desktop GLSL 3.30 and GLSL ES 3.00 and checks it
 * at two levels. The first test compares the text: each dialect has its own header, and what
 * follows must be identical. The second writes the sources to a temporary folder and runs the
 * reference compiler on them, when the build has found one.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "engine/core/Files.h"
#include "engine/gl/ShaderSources.h"
#include "support/EngineFixture.h"

using namespace engine::gl;

namespace {

constexpr GlslDialect kDialects[] = {GlslDialect::Desktop330, GlslDialect::Es300};
constexpr ShaderStage kStages[] = {ShaderStage::Vertex, ShaderStage::Fragment};

TEST(ShaderSources, EveryProgramStartsWithItsDialectsHeaderAndSharesOneBody) {
  for (ShaderProgram program : kShaderPrograms)
    for (ShaderStage stage : kStages) {
      const std::string desktop = ShaderSource(program, stage, GlslDialect::Desktop330);
      const std::string es = ShaderSource(program, stage, GlslDialect::Es300);
      // "#version" must be the very first thing: ES compilers reject anything before it.
      EXPECT_EQ(desktop.rfind("#version 330 core\n", 0), 0u) << ShaderProgramName(program);
      // rfind with position 0 can only match at the start, so a result of 0 means the text begins
      // with the header.
      EXPECT_EQ(es.rfind("#version 300 es\n", 0), 0u) << ShaderProgramName(program);
      // ES has no default float precision in fragment shaders.
      if (stage == ShaderStage::Fragment) {
        EXPECT_NE(es.find("precision mediump float;"), std::string::npos);
      }
      // Cutting each header off by its own length leaves the bodies, which must match character
      // for character.
      EXPECT_EQ(desktop.substr(ShaderHeader(GlslDialect::Desktop330, stage).size()),
                es.substr(ShaderHeader(GlslDialect::Es300, stage).size()));
    }
}

// Compiles and links every program in both dialects with the reference GLSL compiler, so a
// construct one dialect lacks is caught without a GPU.
TEST(ShaderSources, CompileAndLinkAsGlsl330AndGlslEs300) {
#ifndef BELTWAY_GLSLANG_VALIDATOR
  // Without the tool the test reports itself as skipped, so a missing compiler does not look like
  // a pass.
  GTEST_SKIP() << "glslangValidator was not found at configure time (Debian: glslang-tools)";
#else
  testsupport::TempFolder folder;
  for (GlslDialect dialect : kDialects)
    for (ShaderProgram program : kShaderPrograms) {
      // The program name and a dialect suffix keep the files of different runs apart in the shared
      // folder.
      const std::string base = (folder.path() / (std::string(ShaderProgramName(program)) +
                                                 (dialect == GlslDialect::Es300 ? "_es" : "_330")))
                                   .string();
      // The stream is a temporary, closed at the end of the statement, so the file is complete
      // before the compiler reads it. The tool tells the stage from the .vert and .frag endings.
      std::ofstream(base + ".vert") << ShaderSource(program, ShaderStage::Vertex, dialect);
      std::ofstream(base + ".frag") << ShaderSource(program, ShaderStage::Fragment, dialect);
      // -l links the two stages together, which catches mismatched inputs and outputs that
      // compiling them singly would miss. Paths are quoted because they may hold spaces, and both
      // output streams go to the log shown on failure.
      const std::string command = std::string("\"") + BELTWAY_GLSLANG_VALIDATOR + "\" -l \"" + base +
                                  ".vert\" \"" + base + ".frag\" > \"" + base + ".log\" 2>&1";
      const int status = std::system(command.c_str());
      EXPECT_EQ(status, 0) << ShaderProgramName(program)
                           << (dialect == GlslDialect::Es300 ? " ES 3.00" : " 3.30") << ":\n"
                           << engine::files::ReadAll(base + ".log");
    }
#endif
}

}  // namespace
