// RenderTarget: framebuffer object in a context of its own, shared texture.
// Each target keeps its own GL state between passes, as a separate surface
// with its own context would; textures and display lists are visible in
// every context because each target context shares with the window's.
#include "platform/RenderTarget.h"

#include <cstdio>

#include "platform/Extensions.h"
#include "platform/GLWindow.h"
#include "platform/Platform.h"

namespace {

constexpr GLenum MultisampleCapability = 0x809D;  // GL_MULTISAMPLE_ARB

void PrintLine(const char* text) {
  std::printf("%s\n", text);
  std::fflush(stdout);
}

bool FramebufferEntryPointsLoaded() {
  return ext::glGenFramebuffers && ext::glBindFramebuffer && ext::glFramebufferRenderbuffer &&
         ext::glCheckFramebufferStatus && ext::glGenRenderbuffers && ext::glBindRenderbuffer &&
         ext::glRenderbufferStorage;
}

}  // namespace

RenderTarget::~RenderTarget() {
  if (!Window) return;
  Platform& platform = Window->Host();
  WindowHandle drawable = Window->Drawable();
  if (Context && drawable) {
    // Framebuffers and renderbuffers are not shared: free them in their own context.
    platform.MakeCurrent(drawable, Context);
    if (Framebuffer) ext::glDeleteFramebuffers(1, &Framebuffer);
    if (ColorBuffer) ext::glDeleteRenderbuffers(1, &ColorBuffer);
    if (DepthBuffer) ext::glDeleteRenderbuffers(1, &DepthBuffer);
  }
  if (drawable) {
    Window->MakeCurrent();
    if (TextureName) glDeleteTextures(1, &TextureName);
  }
  if (Context) platform.DeleteContext(Context);
}

bool RenderTarget::Create(GLWindow& window, float filter) {
  Multisample = window.Samples() > 0;
  WindowHandle drawable = window.Drawable();
  if (!drawable) return false;
  Window = &window;
  Platform& platform = window.Host();

  // The new context shares with the window's, which the caller made current.
  Context = platform.CreateSharedContext(drawable);
  if (!Context) {
    PrintLine("createcontext failed");
    window.MakeCurrent();
    return false;
  }

  // The texture is made in the window's context.
  window.MakeCurrent();
  glGenTextures(1, &TextureName);
  glBindTexture(GL_TEXTURE_2D, TextureName);
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, static_cast<GLfloat>(GL_CLAMP));
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, static_cast<GLfloat>(GL_CLAMP));
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  // Gives the texture its storage; the content is replaced by the first copy.
  glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 0, 0, PixelWidth, PixelHeight, 0);

  // The framebuffer is made in the target's own context: framebuffer objects
  // are not shared between contexts.
  GLenum status = 0;
  if (FramebufferEntryPointsLoaded()) {
    platform.MakeCurrent(drawable, Context);
    ext::glGenFramebuffers(1, &Framebuffer);
    ext::glBindFramebuffer(GL_FRAMEBUFFER, Framebuffer);
    ext::glGenRenderbuffers(1, &ColorBuffer);
    ext::glBindRenderbuffer(GL_RENDERBUFFER, ColorBuffer);
    ext::glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, PixelWidth, PixelHeight);
    ext::glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, ColorBuffer);
    ext::glGenRenderbuffers(1, &DepthBuffer);
    ext::glBindRenderbuffer(GL_RENDERBUFFER, DepthBuffer);
    ext::glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, PixelWidth, PixelHeight);
    ext::glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, DepthBuffer);
    ext::glBindRenderbuffer(GL_RENDERBUFFER, 0);
    status = ext::glCheckFramebufferStatus(GL_FRAMEBUFFER);
  }
  window.MakeCurrent();
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    char text[64];
    std::snprintf(text, sizeof text, "create pbuffer failed (%u)", static_cast<unsigned>(status));
    PrintLine(text);
    return false;
  }
  return true;
}

void RenderTarget::Activate() {
  if (!Context || !Window) return;
  Window->Host().MakeCurrent(Window->Drawable(), Context);
  ext::glBindFramebuffer(GL_FRAMEBUFFER, Framebuffer);
  if (Multisample) {
    glEnable(MultisampleCapability);
  } else {
    glDisable(MultisampleCapability);
  }
}

void RenderTarget::CopyToTexture() {
  glBindTexture(GL_TEXTURE_2D, TextureName);
  glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, PixelWidth, PixelHeight);
}

void RenderTarget::BindTexture() { glBindTexture(GL_TEXTURE_2D, TextureName); }
