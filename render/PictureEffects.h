// PictureEffects: an effect chain over a picture drawn elsewhere: a scene layer's render
// target (its effects) or the whole composited window (the production's post effects). Owns
// the chain, the RGBA16F copy a transparent picture starts from and, for the window, an RGBA8
// copy of the back buffer, all made at build time. The production calls
// ApplyToTexture after a scene layer's pass, and ApplyToWindow after the last composite,
// before the window shows the frame or it is read back.
#pragma once

#include <GL/gl.h>

#include <string>
#include <vector>

#include "render/EffectChain.h"
#include "render/FloatPicture.h"
#include "render/LookContext.h"

class PictureEffects {
 public:
  // Builds the chain for pictures of width x height. `transparent`: the picture's alpha is
  // coverage (a transparent scene layer), carried through the chain premultiplied.
  bool Build(const std::vector<EffectSettings>& effects, const std::vector<std::string>& sources, int width,
             int height, bool transparent, const std::vector<std::string>* tracks, std::string& error);
  // The same for the window's picture (opaque), with the copy of the back buffer it reads.
  bool BuildForWindow(const std::vector<EffectSettings>& effects, const std::vector<std::string>& sources,
                      int width, int height, const std::vector<std::string>* tracks, std::string& error);
  ~PictureEffects();
  bool Empty() const { return Effects.Empty(); }
  EffectChain& Chain() { return Effects; }

  // Runs the chain over `texture` (an RGBA8 render target's, width x height) and writes the
  // result back into it. Brackets itself with Begin and End.
  void ApplyToTexture(LookContext& context, GLuint texture, const ShaderInputs& inputs);
  // Runs the chain over the back buffer of the window whose context is current (the
  // framebuffer bound now, width x height from its origin) and writes the result back.
  // Built with BuildForWindow.
  void ApplyToWindow(LookContext& context, const ShaderInputs& inputs);
  void Clear(LookContext& context);

 private:
  EffectChain Effects;
  // The chain over the picture in `texture` (RGBA8), its result written into `final`.
  void Run(LookContext& context, GLuint texture, const PassPicture& final, const ShaderInputs& inputs);
  FloatPicture Source;    // premultiplied, made only for a transparent picture
  GLuint WindowCopy = 0;  // RGBA8, the window's size, alpha read as 1; 0 unless built for the window
  int Width = 0;
  int Height = 0;
  bool Transparent = false;
};
