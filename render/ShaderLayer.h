// ShaderLayer: a layer drawn by a fragment shader, then through its effects. It owns the
// program, its picture and the previous one (RGBA16F, at the layer's scale of its target),
// the effect chain and the frame count since its history was cleared. The production builds
// one per shader layer and, each frame, fills its channels and calls Draw then Output (or
// Output alone to redraw a paused frame). Everything is made at Build; a frame allocates
// nothing and makes no GL object.
#pragma once

#include <string>
#include <vector>

#include "render/EffectChain.h"
#include "render/FloatPicture.h"
#include "render/LookContext.h"
#include "render/ShaderProgram.h"
#include "timeline/EffectTable.h"

struct ShaderLayerSetup {
  std::string FileName;  // as the production names it, for errors
  std::string Source;    // the file's text
  int TargetWidth = 1024;
  int TargetHeight = 512;
  float Scale = 1.0f;        // 0.25..1 of the target's size
  bool Transparent = false;  // alpha is coverage; otherwise forced to 1
  std::vector<EffectSettings> Effects;
  std::vector<std::string> EffectSources;  // file effects' texts, by effect index
  const std::vector<std::string>* Tracks = nullptr;  // track uniforms, may be null
};

class ShaderLayer {
 public:
  // Compiles the shader and its file effects and makes the pictures, in `context`'s (current)
  // context. On failure the layer cannot be drawn and `error` is one line, e.g.
  //   shader: shaders/tunnel.frag:12: error: `foo' undeclared
  bool Build(LookContext& context, const ShaderLayerSetup& setup, std::string& error);
  // Compiles a new text of the same file (a reload); on failure the last good program stays.
  bool Reload(const std::string& source, std::string& error);

  // The picture of the previous frame, for a {"previous": true} channel of this layer.
  ChannelInput PreviousChannel(const LookContext& context) const;
  // This frame's picture after its effects (premultiplied), for other layers' channels.
  ChannelInput PictureChannel(const LookContext& context) const;
  PassPicture Picture() const { return Result; }

  // Draws a new frame: the shader with `channels` (ChannelCount inputs; iFrame is this layer's
  // count, which then advances), then its effects. Between LookContext::Begin and End.
  void Draw(LookContext& context, const ShaderInputs& inputs, const ChannelInput* channels);
  // Writes the picture into `targetTexture` (an RGBA8 render target's texture of the target's
  // size), scaled up, with alpha 1 or, when transparent, as colour and coverage.
  void Output(LookContext& context, GLuint targetTexture);
  // Forgets the history: pictures cleared, frame count 0, effects' histories cleared.
  void Clear(LookContext& context);
  int Frame() const { return FrameCount; }
  // The layer's effects, whose values a frame may set (EffectChain::Values) before Draw.
  EffectChain& Chain() { return Effects; }
  // The size the shader draws at: the target's times the scale.
  int Width() const { return Pictures[0].Width(); }
  int Height() const { return Pictures[0].Height(); }

 private:
  ShaderProgram Program;
  std::string FileName;
  std::vector<std::string> Tracks;
  bool Transparent = false;
  int TargetWidth = 0;
  int TargetHeight = 0;
  FloatPicture Pictures[2];  // the shader's output, this frame's and the previous one in turn
  int Latest = 0;            // the one the last Draw wrote
  PassPicture Result;  // after the effects: one of Pictures, or a picture of the chain's
  EffectChain Effects;
  int FrameCount = 0;
};
