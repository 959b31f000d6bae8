// PictureEffects: into RGBA16F (premultiplied where transparent), through the chain, back out.
#include "render/PictureEffects.h"

bool PictureEffects::Build(const std::vector<EffectSettings>& effects, const std::vector<std::string>& sources,
                           int width, int height, bool transparent, const std::vector<std::string>* tracks,
                           std::string& error) {
  Transparent = transparent;
  if (!Effects.Build(effects, sources, width, height, tracks, error)) return false;
  if (!effects.empty()) Source.Create(width, height);
  return true;
}

void PictureEffects::ApplyToTexture(LookContext& context, GLuint texture, const ShaderInputs& inputs) {
  if (Effects.Empty()) return;
  context.Begin();
  const ChannelInput picture = context.Channel(texture, Source.Width(), Source.Height(), ChannelSampling::Nearest);
  context.Target(Source);
  context.Output(picture, Transparent ? OutputAlpha::Premultiply : OutputAlpha::Opaque, Source.Width(),
                 Source.Height());
  const FloatPicture& result = Effects.Run(context, Source, inputs);
  context.Target(texture, Source.Width(), Source.Height());
  context.Output(context.Channel(result), Transparent ? OutputAlpha::Unpremultiply : OutputAlpha::Opaque,
                 Source.Width(), Source.Height());
  context.End();
}

void PictureEffects::ApplyToWindow(LookContext& context, const ShaderInputs& inputs) {
  if (Effects.Empty()) return;
  context.Begin();
  // The window's picture is read from the framebuffer bound at Begin, which is still bound
  // for reading.
  glBindTexture(GL_TEXTURE_2D, Source.Texture());
  glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, Source.Width(), Source.Height());
  glBindTexture(GL_TEXTURE_2D, 0);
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
