// LookContext: what the shader layers and effects need in one GL context that cannot be
// shared with the others: the full-screen quad's vertex array and a framebuffer to draw into
// textures. It also owns the samplers, a transparent black texture for unbound channels and
// the engine's output pass. Vertex arrays and framebuffers belong to the context they were
// made in, so the production makes one LookContext per context it draws looks in, at build
// time, and frees it with that context current.
#pragma once

#include <GL/gl.h>

#include <string>

#include "render/ShaderProgram.h"

class FloatPicture;
class Platform;

// How a channel is read.
enum class ChannelSampling {
  RepeatMipmapped,  // images: linear with mipmaps, repeated
  ClampLinear,      // pictures of layers and histories
  Nearest,          // the spectrum
};

// A picture a pass reads or draws into, not owned: a float picture, an RGBA8 texture (the
// picture a chain starts from or ends in) or, with texture 0, the framebuffer saved at Begin
// (drawn into, never read). `Alpha` is how passes write into it: Copy for float pictures, the
// write-out's rule for a chain's final target.
struct PassPicture {
  PassPicture() = default;
  PassPicture(const FloatPicture& picture);  // NOLINT(google-explicit-constructor): one as it is
  PassPicture(GLuint texture, int width, int height, OutputAlpha alpha)
      : Texture(texture), Width(width), Height(height), Alpha(alpha) {}
  GLuint Texture = 0;
  int Width = 0;
  int Height = 0;
  OutputAlpha Alpha = OutputAlpha::Copy;
};

class LookContext {
 public:
  LookContext() = default;
  ~LookContext();  // the context it was made in must be current
  LookContext(const LookContext&) = delete;
  LookContext& operator=(const LookContext&) = delete;

  // Makes the objects in the current context, fetching the 3.3 entry points first. False
  // with `error` saying why.
  bool Create(Platform& platform, std::string& error);

  // Brackets the passes of a frame: Begin saves the viewport and framebuffer binding and sets
  // the state passes need (no blending, depth, culling or scissor); End restores them and
  // unbinds the program, vertex array, textures and samplers. Brackets nest: only the
  // outermost pair saves and restores.
  void Begin();
  void End();

  // Directs drawing into `texture` (width x height), through the context's framebuffer.
  void Target(GLuint texture, int width, int height);
  // Into `picture`: its texture, or the framebuffer saved at Begin when it has none.
  void Target(const PassPicture& picture);
  // Directs drawing to the framebuffer that was bound at Begin (the window's back buffer,
  // or a render target's surface), at width x height.
  void TargetSaved(int width, int height);
  // Draws the quad over the whole target with the program in use.
  void DrawQuad();
  // Fills the current target with transparent black.
  void ClearTarget();

  // Draws `picture` over the whole current target (scaled to it, linear) by `alpha`'s rule.
  void Output(const ChannelInput& picture, OutputAlpha alpha, int targetWidth, int targetHeight);

  GLuint Sampler(ChannelSampling sampling) const { return Samplers[static_cast<int>(sampling)]; }
  // An input that reads transparent black (an inactive layer's channel).
  ChannelInput Black() const;
  // `picture` as a channel input, clamped and linear.
  ChannelInput Channel(const PassPicture& picture) const;
  // Any texture of width x height as a channel input, read as `sampling` says.
  ChannelInput Channel(GLuint texture, int width, int height, ChannelSampling sampling) const;

 private:
  GLuint Vertices = 0;     // owned: the quad's corners (a buffer object, shared)
  GLuint VertexArray = 0;  // owned, this context's
  GLuint Framebuffer = 0;  // owned, this context's
  GLuint Samplers[3] = {};
  GLuint BlackTexture = 0;  // owned: 1 x 1 transparent black
  ShaderProgram OutputProgram;
  GLint SavedViewport[4] = {};
  GLint SavedFramebuffer = 0;
  int Depth = 0;  // Begin calls not yet ended
};
