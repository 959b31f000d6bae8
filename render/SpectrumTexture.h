// SpectrumTexture: the music's spectrum picture (sound/Spectrum.h computes it) as a texture
// of one 8-bit red channel, read nearest, for {"music": "spectrum"} channels. Owns the
// texture, made at build time; the production uploads one picture a frame.
#pragma once

#include <GL/gl.h>

#include <cstdint>

#include "render/LookContext.h"

class SpectrumTexture {
 public:
  SpectrumTexture() = default;
  ~SpectrumTexture();
  SpectrumTexture(const SpectrumTexture&) = delete;
  SpectrumTexture& operator=(const SpectrumTexture&) = delete;

  // Makes the width x height texture, silent (spectrum 0, waveform 0.5) until the first Upload.
  void Create(int width, int height);
  // Replaces the picture with `bytes` (width x height, bottom row first: the spectrum).
  void Upload(const uint8_t* bytes);
  ChannelInput Channel(const LookContext& context) const;

 private:
  GLuint Texture = 0;  // owned
  int Width = 0;
  int Height = 0;
};
