// GlFunctions: the OpenGL 3.3 entry points the shader layers and effects use (programs,
// vertex arrays, buffers, samplers, texture framebuffers), fetched once through the platform's
// lookup into process-wide pointers. Called by the looks (render/Look*.h) before they build.
#pragma once

#include <GL/gl.h>
#include <GL/glext.h>

#include <string>

class Platform;

// X(type, name) for every entry point, so the declarations, definitions and the fetch cannot
// drift apart.
#define NOCTURNE_GL33_FUNCTIONS(X)                                   \
  X(PFNGLCREATESHADERPROC, glCreateShader)                           \
  X(PFNGLDELETESHADERPROC, glDeleteShader)                           \
  X(PFNGLSHADERSOURCEPROC, glShaderSource)                           \
  X(PFNGLCOMPILESHADERPROC, glCompileShader)                         \
  X(PFNGLGETSHADERIVPROC, glGetShaderiv)                             \
  X(PFNGLGETSHADERINFOLOGPROC, glGetShaderInfoLog)                   \
  X(PFNGLCREATEPROGRAMPROC, glCreateProgram)                         \
  X(PFNGLDELETEPROGRAMPROC, glDeleteProgram)                         \
  X(PFNGLATTACHSHADERPROC, glAttachShader)                           \
  X(PFNGLLINKPROGRAMPROC, glLinkProgram)                             \
  X(PFNGLGETPROGRAMIVPROC, glGetProgramiv)                           \
  X(PFNGLGETPROGRAMINFOLOGPROC, glGetProgramInfoLog)                 \
  X(PFNGLUSEPROGRAMPROC, glUseProgram)                               \
  X(PFNGLGETUNIFORMLOCATIONPROC, glGetUniformLocation)               \
  X(PFNGLUNIFORM1IPROC, glUniform1i)                                 \
  X(PFNGLUNIFORM1FPROC, glUniform1f)                                 \
  X(PFNGLUNIFORM2FPROC, glUniform2f)                                 \
  X(PFNGLUNIFORM3FPROC, glUniform3f)                                 \
  X(PFNGLUNIFORM4FPROC, glUniform4f)                                 \
  X(PFNGLUNIFORM1FVPROC, glUniform1fv)                               \
  X(PFNGLUNIFORM2FVPROC, glUniform2fv)                               \
  X(PFNGLUNIFORM3FVPROC, glUniform3fv)                               \
  X(PFNGLUNIFORM4FVPROC, glUniform4fv)                               \
  X(PFNGLGENVERTEXARRAYSPROC, glGenVertexArrays)                     \
  X(PFNGLDELETEVERTEXARRAYSPROC, glDeleteVertexArrays)               \
  X(PFNGLBINDVERTEXARRAYPROC, glBindVertexArray)                     \
  X(PFNGLGENBUFFERSPROC, glGenBuffers)                               \
  X(PFNGLDELETEBUFFERSPROC, glDeleteBuffers)                         \
  X(PFNGLBINDBUFFERPROC, glBindBuffer)                               \
  X(PFNGLBUFFERDATAPROC, glBufferData)                               \
  X(PFNGLVERTEXATTRIBPOINTERPROC, glVertexAttribPointer)             \
  X(PFNGLENABLEVERTEXATTRIBARRAYPROC, glEnableVertexAttribArray)     \
  X(PFNGLACTIVETEXTUREPROC, glActiveTexture)                         \
  X(PFNGLGENERATEMIPMAPPROC, glGenerateMipmap)                       \
  X(PFNGLGENSAMPLERSPROC, glGenSamplers)                             \
  X(PFNGLDELETESAMPLERSPROC, glDeleteSamplers)                       \
  X(PFNGLBINDSAMPLERPROC, glBindSampler)                             \
  X(PFNGLSAMPLERPARAMETERIPROC, glSamplerParameteri)                 \
  X(PFNGLGENFRAMEBUFFERSPROC, glGenFramebuffers)                     \
  X(PFNGLDELETEFRAMEBUFFERSPROC, glDeleteFramebuffers)               \
  X(PFNGLBINDFRAMEBUFFERPROC, glBindFramebuffer)                     \
  X(PFNGLFRAMEBUFFERTEXTURE2DPROC, glFramebufferTexture2D)           \
  X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, glCheckFramebufferStatus)       \
  X(PFNGLBLENDFUNCSEPARATEPROC, glBlendFuncSeparate)

// Entry points, null until LoadGl33Functions fetches them; never reset.
namespace gl33 {
#define NOCTURNE_GL33_DECLARE(type, name) extern type name;
NOCTURNE_GL33_FUNCTIONS(NOCTURNE_GL33_DECLARE)
#undef NOCTURNE_GL33_DECLARE
}  // namespace gl33

// Fetches every entry point once (later calls return the first answer). Needs a current
// context of at least OpenGL 3.3. False with `message` naming what is missing.
bool LoadGl33Functions(Platform& platform, std::string& message);
