// Extension loader: checks the three OpenGL extensions the system cannot run
// without and fetches their entry points into process-wide pointers.
// GLWindow::Create runs it once; the renderer and RenderTarget use the pointers.
#pragma once

#include <GL/gl.h>
#include <GL/glext.h>

#include <string>

#include "platform/ExtensionList.h"

class Platform;

// Entry points, null until LoadExtensions fetches them; never reset.
namespace ext {

// True when windows can be made with multisampled formats (the platform
// offers them).
extern bool MultisampleFormats;

// Off-screen surfaces: GL_ARB_framebuffer_object, or GL_EXT_framebuffer_object
// (whose entry points carry the EXT suffix but have the same signatures).
extern PFNGLGENFRAMEBUFFERSPROC glGenFramebuffers;
extern PFNGLDELETEFRAMEBUFFERSPROC glDeleteFramebuffers;
extern PFNGLBINDFRAMEBUFFERPROC glBindFramebuffer;
extern PFNGLFRAMEBUFFERRENDERBUFFERPROC glFramebufferRenderbuffer;
extern PFNGLCHECKFRAMEBUFFERSTATUSPROC glCheckFramebufferStatus;
extern PFNGLGENRENDERBUFFERSPROC glGenRenderbuffers;
extern PFNGLDELETERENDERBUFFERSPROC glDeleteRenderbuffers;
extern PFNGLBINDRENDERBUFFERPROC glBindRenderbuffer;
extern PFNGLRENDERBUFFERSTORAGEPROC glRenderbufferStorage;

// Row-major matrices (GL_ARB_transpose_matrix).
extern PFNGLLOADTRANSPOSEMATRIXFARBPROC glLoadTransposeMatrixfARB;
extern PFNGLLOADTRANSPOSEMATRIXDARBPROC glLoadTransposeMatrixdARB;
extern PFNGLMULTTRANSPOSEMATRIXFARBPROC glMultTransposeMatrixfARB;
extern PFNGLMULTTRANSPOSEMATRIXDARBPROC glMultTransposeMatrixdARB;

// Separate colour and alpha blend factors (OpenGL 1.4, or GL_EXT_blend_func_separate):
// lets a blended surface add to a render target's coverage instead of scaling it.
// Not a requirement: null where neither is offered, and the renderer then blends alpha
// like colour.
extern PFNGLBLENDFUNCSEPARATEPROC glBlendFuncSeparate;

}  // namespace ext

// Tests the requirements in order (multisample, off-screen surfaces, transpose
// matrices) and fetches their entry points, then the optional separate blend
// factors. Needs a current GL context. On failure `message` names the first
// requirement missing; on success it is empty.
bool LoadExtensions(Platform& platform, std::string& message);

// True when `name` is an entry of the GL extension string.
bool HasGlExtension(Platform& platform, const char* name);


