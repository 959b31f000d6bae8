// PictureEffects: into RGBA16F (premultiplied where transparent), through the chain, back out.
#include "render/PictureEffects.h"

#include <cassert>

bool PictureEffects::Build(const std::vector<EffectSettings>& effects, const std::vector<std::string>& sources,
                           int width, int height, bool transparent, const std::vector<std::string>* tracks,
                           std::string& error) {
  Transparent = transparent;
  if (!Effects.Build(effects, sources, width, height, tracks, error)) return false;
  if (!effects.empty()) Source.Create(width, height);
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
  glBindTexture(GL_TEXTURE_2D, 0);
  return true;
}

PictureEffects::~PictureEffects() {
  if (WindowCopy) glDeleteTextures(1, &WindowCopy);
}

void PictureEffects::Convert(LookContext& context, GLuint texture) {
  const ChannelInput picture = context.Channel(texture, Source.Width(), Source.Height(), ChannelSampling::Nearest);
  context.Target(Source);
  context.Output(picture, Transparent ? OutputAlpha::Premultiply : OutputAlpha::Opaque, Source.Width(),
                 Source.Height());
}

void PictureEffects::ApplyToTexture(LookContext& context, GLuint texture, const ShaderInputs& inputs) {
  if (Effects.Empty()) return;
  context.Begin();
  Convert(context, texture);
  const FloatPicture& result = Effects.Run(context, Source, inputs);
  context.Target(texture, Source.Width(), Source.Height());
  context.Output(context.Channel(result), Transparent ? OutputAlpha::Unpremultiply : OutputAlpha::Opaque,
                 Source.Width(), Source.Height());
  context.End();
}

void PictureEffects::ApplyToWindow(LookContext& context, const ShaderInputs& inputs) {
  if (Effects.Empty()) return;
  assert(WindowCopy != 0 && "a window's effects are built with BuildForWindow");
  context.Begin();
  // The window's picture is read from the framebuffer bound at Begin, which is still bound
  // for reading. It is copied as it is, RGBA8 to RGBA8, and turned into half floats by a
  // pass: a copy straight into the half-float picture converts every pixel on the CPU in
  // a software renderer, several times the cost of the pass.
  glBindTexture(GL_TEXTURE_2D, WindowCopy);
  glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, Source.Width(), Source.Height());
  glBindTexture(GL_TEXTURE_2D, 0);
  Convert(context, WindowCopy);
  const FloatPicture& result = Effects.Run(context, Source, inputs);
  context.TargetSaved(Source.Width(), Source.Height());
  context.Output(context.Channel(result), OutputAlpha::Opaque, Source.Width(), Source.Height());
  context.End();
}

void PictureEffects::Clear(LookContext& context) {
  context.Begin();
  Effects.Clear(context);
  context.End();
}
