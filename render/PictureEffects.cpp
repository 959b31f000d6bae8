// PictureEffects: from the RGBA8 picture (premultiplied into RGBA16F where transparent),
// through the chain, into the picture again.
#include "render/PictureEffects.h"

#include <cassert>

#include "render/GlFunctions.h"

bool PictureEffects::Build(const std::vector<EffectSettings>& effects, const std::vector<std::string>& sources,
                           int width, int height, bool transparent, const std::vector<std::string>* tracks,
                           std::string& error) {
  Transparent = transparent;
  Width = width;
  Height = height;
  if (!Effects.Build(effects, sources, width, height, tracks, error)) return false;
  if (!effects.empty() && transparent) Source.Create(width, height);
  return true;
}

bool PictureEffects::BuildForWindow(const std::vector<EffectSettings>& effects,
                                    const std::vector<std::string>& sources, int width, int height,
                                    const std::vector<std::string>* tracks, std::string& error) {
  if (!Build(effects, sources, width, height, false, tracks, error)) return false;
  if (effects.empty()) return true;
  glGenTextures(1, &WindowCopy);
  glBindTexture(GL_TEXTURE_2D, WindowCopy);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  // The window is opaque whatever its framebuffer's alpha holds.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ONE);
  glBindTexture(GL_TEXTURE_2D, 0);
  return true;
}

PictureEffects::~PictureEffects() {
  if (WindowCopy) glDeleteTextures(1, &WindowCopy);
}

void PictureEffects::Run(LookContext& context, GLuint texture, const PassPicture& final, const ShaderInputs& inputs) {
  // Every pass costs a whole picture's fill on a software renderer. An opaque picture is read
  // by the first effect as it is, its alpha read as 1; only a transparent one is converted
  // first, into the premultiplied colour effects work on. The chain's last effect draws into
  // `final` when it can (EffectChain::Run); what it leaves elsewhere is written out here.
  PassPicture input(texture, Width, Height, OutputAlpha::Copy);
  if (Transparent) {
    context.Target(Source);
    context.Output(context.Channel(input), OutputAlpha::Premultiply, Width, Height);
    input = Source;
  }
  const PassPicture result = Effects.Run(context, input, inputs, &final);
  if (result.Texture == final.Texture) return;
  context.Target(final);
  context.Output(context.Channel(result), final.Alpha, Width, Height);
}

void PictureEffects::ApplyToTexture(LookContext& context, GLuint texture, const ShaderInputs& inputs) {
  if (Effects.Empty()) return;
  context.Begin();
  // An opaque layer's texture is read with alpha 1 for the chain, as the window's copy is.
  if (!Transparent) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ONE);
  }
  const OutputAlpha alpha = Transparent ? OutputAlpha::Unpremultiply : OutputAlpha::Opaque;
  Run(context, texture, PassPicture(texture, Width, Height, alpha), inputs);
  if (!Transparent) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ALPHA);
    glBindTexture(GL_TEXTURE_2D, 0);
  }
  context.End();
}

void PictureEffects::ApplyToWindow(LookContext& context, const ShaderInputs& inputs) {
  if (Effects.Empty()) return;
  assert(WindowCopy != 0 && "a window's effects are built with BuildForWindow");
  context.Begin();
  // The window's picture is read from the framebuffer bound at Begin, which is still bound
  // for reading. It is copied as it is, RGBA8 to RGBA8, for the chain to read: a copy straight
  // into a half-float picture converts every pixel on the CPU in a software renderer, several
  // times the cost of a pass.
  glBindTexture(GL_TEXTURE_2D, WindowCopy);
  glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, Width, Height);
  glBindTexture(GL_TEXTURE_2D, 0);
  Run(context, WindowCopy, PassPicture(0, Width, Height, OutputAlpha::Opaque), inputs);
  context.End();
}

void PictureEffects::Clear(LookContext& context) {
  context.Begin();
  Effects.Clear(context);
  context.End();
}
