// Extension loader: the three requirements, their test order and messages,
// and the process-wide entry points. Entry points come from the platform's
// lookup, so the scripted platform of the tests can refuse any of them.
#include "platform/Extensions.h"

#include <cstring>

#include "platform/Platform.h"

namespace ext {

bool MultisampleFormats = false;

PFNGLGENFRAMEBUFFERSPROC glGenFramebuffers = nullptr;
PFNGLDELETEFRAMEBUFFERSPROC glDeleteFramebuffers = nullptr;
PFNGLBINDFRAMEBUFFERPROC glBindFramebuffer = nullptr;
PFNGLFRAMEBUFFERRENDERBUFFERPROC glFramebufferRenderbuffer = nullptr;
PFNGLCHECKFRAMEBUFFERSTATUSPROC glCheckFramebufferStatus = nullptr;
PFNGLGENRENDERBUFFERSPROC glGenRenderbuffers = nullptr;
PFNGLDELETERENDERBUFFERSPROC glDeleteRenderbuffers = nullptr;
PFNGLBINDRENDERBUFFERPROC glBindRenderbuffer = nullptr;
PFNGLRENDERBUFFERSTORAGEPROC glRenderbufferStorage = nullptr;

PFNGLLOADTRANSPOSEMATRIXFARBPROC glLoadTransposeMatrixfARB = nullptr;
PFNGLLOADTRANSPOSEMATRIXDARBPROC glLoadTransposeMatrixdARB = nullptr;
PFNGLMULTTRANSPOSEMATRIXFARBPROC glMultTransposeMatrixfARB = nullptr;
PFNGLMULTTRANSPOSEMATRIXDARBPROC glMultTransposeMatrixdARB = nullptr;

PFNGLBLENDFUNCSEPARATEPROC glBlendFuncSeparate = nullptr;

}  // namespace ext

namespace {

template <typename Pointer>
void Fetch(Platform& platform, Pointer& pointer, const std::string& name) {
  pointer = reinterpret_cast<Pointer>(platform.GetProcAddress(name.c_str()));
}

// Fetches every framebuffer-object entry point (names end in `suffix`: ""
// for the ARB extension, "EXT" for the older one) before testing any.
bool FetchFramebufferObjects(Platform& platform, const std::string& suffix) {
  Fetch(platform, ext::glGenFramebuffers, "glGenFramebuffers" + suffix);
  Fetch(platform, ext::glDeleteFramebuffers, "glDeleteFramebuffers" + suffix);
  Fetch(platform, ext::glBindFramebuffer, "glBindFramebuffer" + suffix);
  Fetch(platform, ext::glFramebufferRenderbuffer, "glFramebufferRenderbuffer" + suffix);
  Fetch(platform, ext::glCheckFramebufferStatus, "glCheckFramebufferStatus" + suffix);
  Fetch(platform, ext::glGenRenderbuffers, "glGenRenderbuffers" + suffix);
  Fetch(platform, ext::glDeleteRenderbuffers, "glDeleteRenderbuffers" + suffix);
  Fetch(platform, ext::glBindRenderbuffer, "glBindRenderbuffer" + suffix);
  Fetch(platform, ext::glRenderbufferStorage, "glRenderbufferStorage" + suffix);
  return ext::glGenFramebuffers && ext::glDeleteFramebuffers && ext::glBindFramebuffer &&
         ext::glFramebufferRenderbuffer && ext::glCheckFramebufferStatus && ext::glGenRenderbuffers &&
         ext::glDeleteRenderbuffers && ext::glBindRenderbuffer && ext::glRenderbufferStorage;
}

}  // namespace


bool HasGlExtension(Platform& platform, const char* name) {
  return ExtensionListContains(platform.GlExtensions(), name);
}

bool LoadExtensions(Platform& platform, std::string& message) {
  // Multisampled formats are required although this system may ask for no samples.
  message = "No WGL_ARB_multisample";
  if (!platform.MultisampleFormatsOffered()) return false;
  ext::MultisampleFormats = true;

  // Off-screen render targets.
  message = "No WGL_ARB_pbuffer";
  bool framebuffers = false;
  if (HasGlExtension(platform, "GL_ARB_framebuffer_object")) {
    framebuffers = FetchFramebufferObjects(platform, "");
  } else if (HasGlExtension(platform, "GL_EXT_framebuffer_object")) {
    framebuffers = FetchFramebufferObjects(platform, "EXT");
  }
  if (!framebuffers) return false;

  message = "No GL_ARB_transpose_matrix";
  if (!HasGlExtension(platform, "GL_ARB_transpose_matrix")) return false;
  Fetch(platform, ext::glLoadTransposeMatrixfARB, "glLoadTransposeMatrixfARB");
  Fetch(platform, ext::glLoadTransposeMatrixdARB, "glLoadTransposeMatrixdARB");
  Fetch(platform, ext::glMultTransposeMatrixfARB, "glMultTransposeMatrixfARB");
  Fetch(platform, ext::glMultTransposeMatrixdARB, "glMultTransposeMatrixdARB");
  if (!ext::glLoadTransposeMatrixfARB || !ext::glLoadTransposeMatrixdARB || !ext::glMultTransposeMatrixfARB ||
      !ext::glMultTransposeMatrixdARB) {
    return false;
  }

  // Core since OpenGL 1.4; the extension's entry point has the same signature.
  Fetch(platform, ext::glBlendFuncSeparate, "glBlendFuncSeparate");
  if (!ext::glBlendFuncSeparate && HasGlExtension(platform, "GL_EXT_blend_func_separate")) {
    Fetch(platform, ext::glBlendFuncSeparate, "glBlendFuncSeparateEXT");
  }

  message.clear();
  return true;
}
