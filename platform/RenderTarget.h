// RenderTarget: an off-screen drawing surface (a framebuffer object with RGBA8
// colour and 24-bit depth, in a GL context of its own that shares textures and
// display lists with the window's) plus the texture its picture is copied to.
// The Script owns the render targets; the renderer draws into them and the
// compositor draws their textures onto the window.
#pragma once

#include <GL/gl.h>

class GLWindow;

class RenderTarget {
 public:
  RenderTarget() = default;
  // Frees the framebuffer, its renderbuffers, the texture and the context.
  // Must run while the window still exists; leaves the window's context current.
  ~RenderTarget();
  RenderTarget(const RenderTarget&) = delete;
  RenderTarget& operator=(const RenderTarget&) = delete;

  void SetWidth(int width) { PixelWidth = width; }
  void SetHeight(int height) { PixelHeight = height; }
  int Width() const { return PixelWidth; }
  int Height() const { return PixelHeight; }
  double Aspect() const { return static_cast<double>(PixelWidth) / static_cast<double>(PixelHeight); }

  // Makes the surface and its texture (filter: a GL filter enumerant as a
  // number, e.g. 9728.0 for GL_NEAREST). The window's context must be current;
  // it is current again on return. Prints one line and returns false on failure.
  bool Create(GLWindow& window, float filter);
  // Directs drawing to the surface: its context current, its framebuffer bound.
  void Activate();
  // Copies the surface into the texture, inside GL. The target must be active.
  void CopyToTexture();
  // Binds the texture (in whichever context is current; all share it).
  void BindTexture();
  unsigned Texture() const { return TextureName; }

 private:
  int PixelWidth = 0;
  int PixelHeight = 0;
  bool Multisample = false;
  GLuint TextureName = 0;
  GLWindow* Window = nullptr;  // not owned
  void* Context = nullptr;     // owned: the target's own GL context
  GLuint Framebuffer = 0;      // owned, lives in Context
  GLuint ColorBuffer = 0;      // owned, lives in Context
  GLuint DepthBuffer = 0;      // owned, lives in Context
};
