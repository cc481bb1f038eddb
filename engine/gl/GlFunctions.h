/*
 * One macro list ties each OpenGL function's pointer type, member name and lookup string together,
 * and the rest is expanded from it. GlFunctions turns the list into null pointers, Load into the
 * lookups that fill them, and Names into the strings alone, so the three cannot drift apart.
 * Supporting another GL call takes one more X line, whose place sets its position among the
 * members, the lookups and the names. Listing a function also makes it a requirement, because Load
 * answers false when a single entry is absent.
 */
#pragma once
// GlFunctions: the OpenGL 3.3 core entry points the renderer uses, loaded through the platform's
// lookup (SDL_GL_GetProcAddress in the window). Nothing here links OpenGL: the pointers come from
// the driver that made the current context. Members are the GL names without their "gl" prefix
// (gl.Clear(...)). Call Load after a context is current; use the pointers on that context's thread.

#include <string>
#include <vector>

#include <GL/glcorearb.h>

// X(type, member, "glName"): every function the renderer calls, in one list, so a missing one is
// reported by name instead of crashing at its first call.
#define BELTWAY_GL_FUNCTIONS(X)                                                             \
  X(PFNGLGETSTRINGPROC, GetString, "glGetString")                                           \
  X(PFNGLGETERRORPROC, GetError, "glGetError")                                              \
  X(PFNGLGETINTEGERVPROC, GetIntegerv, "glGetIntegerv")                                     \
  X(PFNGLVIEWPORTPROC, Viewport, "glViewport")                                              \
  X(PFNGLSCISSORPROC, Scissor, "glScissor")                                                 \
  X(PFNGLCLEARCOLORPROC, ClearColor, "glClearColor")                                        \
  X(PFNGLCLEARPROC, Clear, "glClear")                                                       \
  X(PFNGLENABLEPROC, Enable, "glEnable")                                                    \
  X(PFNGLDISABLEPROC, Disable, "glDisable")                                                 \
  X(PFNGLBLENDFUNCSEPARATEPROC, BlendFuncSeparate, "glBlendFuncSeparate")                   \
  X(PFNGLBLENDEQUATIONPROC, BlendEquation, "glBlendEquation")                               \
  X(PFNGLDEPTHFUNCPROC, DepthFunc, "glDepthFunc")                                           \
  X(PFNGLDEPTHMASKPROC, DepthMask, "glDepthMask")                                           \
  X(PFNGLCULLFACEPROC, CullFace, "glCullFace")                                              \
  X(PFNGLFRONTFACEPROC, FrontFace, "glFrontFace")                                           \
  X(PFNGLPIXELSTOREIPROC, PixelStorei, "glPixelStorei")                                     \
  X(PFNGLREADBUFFERPROC, ReadBuffer, "glReadBuffer")                                        \
  X(PFNGLREADPIXELSPROC, ReadPixels, "glReadPixels")                                        \
  X(PFNGLGENBUFFERSPROC, GenBuffers, "glGenBuffers")                                        \
  X(PFNGLDELETEBUFFERSPROC, DeleteBuffers, "glDeleteBuffers")                               \
  X(PFNGLBINDBUFFERPROC, BindBuffer, "glBindBuffer")                                        \
  X(PFNGLBUFFERDATAPROC, BufferData, "glBufferData")                                        \
  X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays, "glGenVertexArrays")                         \
  X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays, "glDeleteVertexArrays")                \
  X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray, "glBindVertexArray")                         \
  X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray, "glEnableVertexAttribArray") \
  X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer, "glVertexAttribPointer")             \
  X(PFNGLDRAWELEMENTSPROC, DrawElements, "glDrawElements")                                  \
  X(PFNGLDRAWELEMENTSBASEVERTEXPROC, DrawElementsBaseVertex, "glDrawElementsBaseVertex")    \
  X(PFNGLDRAWARRAYSPROC, DrawArrays, "glDrawArrays")                                        \
  X(PFNGLCREATESHADERPROC, CreateShader, "glCreateShader")                                  \
  X(PFNGLDELETESHADERPROC, DeleteShader, "glDeleteShader")                                  \
  X(PFNGLSHADERSOURCEPROC, ShaderSource, "glShaderSource")                                  \
  X(PFNGLCOMPILESHADERPROC, CompileShader, "glCompileShader")                               \
  X(PFNGLGETSHADERIVPROC, GetShaderiv, "glGetShaderiv")                                     \
  X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog, "glGetShaderInfoLog")                      \
  X(PFNGLCREATEPROGRAMPROC, CreateProgram, "glCreateProgram")                               \
  X(PFNGLDELETEPROGRAMPROC, DeleteProgram, "glDeleteProgram")                               \
  X(PFNGLATTACHSHADERPROC, AttachShader, "glAttachShader")                                  \
  X(PFNGLLINKPROGRAMPROC, LinkProgram, "glLinkProgram")                                     \
  X(PFNGLGETPROGRAMIVPROC, GetProgramiv, "glGetProgramiv")                                  \
  X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog, "glGetProgramInfoLog")                   \
  X(PFNGLUSEPROGRAMPROC, UseProgram, "glUseProgram")                                        \
  X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation, "glGetUniformLocation")                \
  X(PFNGLUNIFORM1IPROC, Uniform1i, "glUniform1i")                                           \
  X(PFNGLUNIFORM3FPROC, Uniform3f, "glUniform3f")                                           \
  X(PFNGLUNIFORM4FPROC, Uniform4f, "glUniform4f")                                           \
  X(PFNGLUNIFORMMATRIX3FVPROC, UniformMatrix3fv, "glUniformMatrix3fv")                      \
  X(PFNGLUNIFORMMATRIX4FVPROC, UniformMatrix4fv, "glUniformMatrix4fv")                      \
  X(PFNGLGENTEXTURESPROC, GenTextures, "glGenTextures")                                     \
  X(PFNGLDELETETEXTURESPROC, DeleteTextures, "glDeleteTextures")                            \
  X(PFNGLBINDTEXTUREPROC, BindTexture, "glBindTexture")                                     \
  X(PFNGLACTIVETEXTUREPROC, ActiveTexture, "glActiveTexture")                               \
  X(PFNGLTEXIMAGE2DPROC, TexImage2D, "glTexImage2D")                                        \
  X(PFNGLTEXPARAMETERIPROC, TexParameteri, "glTexParameteri")                                \
  X(PFNGLUNIFORM1FPROC, Uniform1f, "glUniform1f")                                           \
  X(PFNGLUNIFORM2FPROC, Uniform2f, "glUniform2f")                                           \
  X(PFNGLVERTEXATTRIBDIVISORPROC, VertexAttribDivisor, "glVertexAttribDivisor")             \
  X(PFNGLDRAWELEMENTSINSTANCEDPROC, DrawElementsInstanced, "glDrawElementsInstanced")       \
  X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers, "glGenFramebuffers")                         \
  X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers, "glDeleteFramebuffers")                \
  X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer, "glBindFramebuffer")                         \
  X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D, "glFramebufferTexture2D")          \
  X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus, "glCheckFramebufferStatus")    \
  X(PFNGLDRAWBUFFERSPROC, DrawBuffers, "glDrawBuffers")                                     \
  X(PFNGLFINISHPROC, Finish, "glFinish")

namespace engine::gl {

// The platform's lookup: the address of a GL function by name, or null.
using GetProcAddressFn = void* (*)(const char* name);

// A plain table of addresses that owns nothing: copying it copies pointers, and nothing is
// released when it goes away. Until Load has run each member is null and must not be called. After
// a failed Load the table is mixed, with found entries set and absent ones null, so check the
// result before drawing. A second Load assigns every member again, putting null where the new
// lookup finds nothing. GlRenderer keeps the address of the table it is given, not a copy, so the
// table has to stay alive and in place until the renderer's Shutdown.
struct GlFunctions {
// Turns one list entry into one field: X(PFNGLCLEARPROC, Clear, "glClear") becomes PFNGLCLEARPROC
// Clear = nullptr; here. The name argument goes unused but has to be accepted, because the list
// passes three arguments to whichever macro it is given. The semicolon belongs in this macro,
// since the list puts nothing between its entries. The null initialiser gives a table that was not
// loaded a state that can be tested.
#define BELTWAY_GL_MEMBER(type, member, name) type member = nullptr;
  // Expanded inside the struct, so the entries become public fields. The helper macro is undefined
  // straight afterwards to keep it away from including files, while the list itself stays defined
  // because Load and Names expand it again. Two entries with the same member name would not
  // compile, but the quoted string is not checked by the compiler: a misspelt one shows up at run
  // time, in the names Load reports as missing.
  BELTWAY_GL_FUNCTIONS(BELTWAY_GL_MEMBER)
#undef BELTWAY_GL_MEMBER

  // Looks every function up; answers false, with the names it could not find in `missing`, when
  // any is absent (the pointers found stay set).
  bool Load(GetProcAddressFn getProcAddress, std::vector<std::string>& missing);
  // The names Load looks up, in order.
  static std::vector<std::string> Names();
};

}  // namespace engine::gl
