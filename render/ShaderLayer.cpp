// ShaderLayer: one frame is the shader into the picture not holding the previous frame, then
// the chain; the two pictures change roles each frame, so the previous frame is never copied.
#include "render/ShaderLayer.h"

#include <algorithm>
#include <cmath>

// Fails before any field is set when either the shader or the effects do not build; the effects
// are sized by the layer's scaled size, not the target's.
bool ShaderLayer::Build(LookContext& context, const ShaderLayerSetup& setup, std::string& error) {
  // Copies the track names, because Reload rebuilds with this same list after the setup is gone. A
  // null list becomes empty, so no track uniforms are declared.
  const std::vector<std::string> tracks = setup.Tracks ? *setup.Tracks : std::vector<std::string>{};
  if (!Program.Build(setup.FileName, setup.Source, {}, tracks,
                     setup.Transparent ? ShaderOutput::Premultiplied : ShaderOutput::Opaque, error)) {
    return false;
  }
  // The scale is clamped, then each side is rounded and kept at least 1. For example, a 1024 x 512
  // target at scale 0.3 gives 307 x 154, and a scale of 0.1 is raised to 0.25, giving 256 x 128.
  const float scale = std::clamp(setup.Scale, 0.25f, 1.0f);
  const int width = std::max(1, static_cast<int>(std::lround(setup.TargetWidth * scale)));
  const int height = std::max(1, static_cast<int>(std::lround(setup.TargetHeight * scale)));
  if (!Effects.Build(setup.Effects, setup.EffectSources, width, height, setup.Tracks, error)) return false;

  FileName = setup.FileName;
  Tracks = tracks;
  Transparent = setup.Transparent;
  TargetWidth = setup.TargetWidth;
  TargetHeight = setup.TargetHeight;
  for (FloatPicture& picture : Pictures) picture.Create(width, height);
  // Clearing draws into the pictures, so it runs inside the context's Begin/End bracket, as Draw
  // does.
  context.Begin();
  Clear(context);
  context.End();
  return true;
}

bool ShaderLayer::Reload(const std::string& source, std::string& error) {
  return Program.Build(FileName, source, {}, Tracks,
                       Transparent ? ShaderOutput::Premultiplied : ShaderOutput::Opaque, error);
}

ChannelInput ShaderLayer::PreviousChannel(const LookContext& context) const {
  return context.Channel(Pictures[Latest]);
}

ChannelInput ShaderLayer::PictureChannel(const LookContext& context) const {
  // The layer's own size, even when its last effect left a reduced picture.
  return context.Channel(Result.Texture, Width(), Height(), ChannelSampling::ClampLinear);
}

void ShaderLayer::Draw(LookContext& context, const ShaderInputs& inputs, const ChannelInput* channels) {
  ShaderInputs frame = inputs;
  frame.Frame = FrameCount;
  // Writes into the picture the last Draw did not write, so Pictures[Latest] still holds the
  // previous frame for a PreviousChannel read during this draw.
  FloatPicture& picture = Pictures[1 - Latest];
  context.Target(picture);
  Program.Use(frame, static_cast<float>(picture.Width()), static_cast<float>(picture.Height()), channels);
  context.DrawQuad();
  // Latest flips before the effects run; Result may then be a picture of the chain rather than
  // `picture`.
  Latest = 1 - Latest;
  Result = Effects.Run(context, picture, frame);
  // The count advances only after drawing, so the first frame after Clear sees iFrame 0.
  ++FrameCount;
}

void ShaderLayer::Output(LookContext& context, GLuint targetTexture) {
  context.Target(targetTexture, TargetWidth, TargetHeight);
  context.Output(context.Channel(Result), Transparent ? OutputAlpha::Unpremultiply : OutputAlpha::Opaque,
                 TargetWidth, TargetHeight);
}

void ShaderLayer::Clear(LookContext& context) {
  for (FloatPicture& picture : Pictures) {
    context.Target(picture);
    context.ClearTarget();
  }
  Latest = 0;
  // Result points at a cleared picture, so an Output before any Draw writes a cleared picture.
  Result = Pictures[0];
  FrameCount = 0;
  Effects.Clear(context);
}
