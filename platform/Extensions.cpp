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

bool ExtensionListContains(const char* list, const char* name) {
  if (!list || !name || !*name) return false;
  size_t length = std::strlen(name);
  const char* entry = list;
  while (*entry) {
    while (*entry == ' ') ++entry;
    const char* end = entry;
    while (*end && *end != ' ') ++end;
    if (static_cast<size_t>(end - entry) == length && std::strncmp(entry, name, length) == 0) return true;
    entry = end;
  }
  return false;
}

bool HasWglExtension(Platform& platform, const char* name) {
  const char* list = platform.WindowSystemExtensions();
  if (!list) list = platform.GlExtensions();
  return ExtensionListContains(list, name);
}

bool HasGlExtension(Platform& platform, const char* name) {
  return ExtensionListContains(platform.GlExtensions(), name);
}

bool LoadExtensions(Platform& platform, std::string& message) {
  // Multisampled pixel formats: the window system's extension where it has
  // one (GLX), otherwise the GL one (EGL configs carry samples themselves).
  message = "No WGL_ARB_multisample";
  const char* multisampleName = platform.MultisampleExtensionName();
  bool multisample = multisampleName ? HasWglExtension(platform, multisampleName)
                                     : HasGlExtension(platform, "GL_ARB_multisample");
  if (!multisample) return false;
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
