// SpectrumTexture: an R8 texture replaced in place each frame.
#include "render/SpectrumTexture.h"

#include <vector>

#include <GL/glext.h>

SpectrumTexture::~SpectrumTexture() {
  if (Texture) glDeleteTextures(1, &Texture);
}

void SpectrumTexture::Create(int width, int height) {
  Width = width;
  Height = height;
  // Row 0 stays 0 and every row above it is set to 128, so the spectrum row reads 0 and the
  // waveform rows about 0.5 (128/255). For example, a 512 x 2 picture has one row of zeros and one
  // row of 128s.
  std::vector<uint8_t> silence(static_cast<size_t>(width) * height, 0);
  for (int row = 1; row < height; ++row) {
    for (int x = 0; x < width; ++x) silence[static_cast<size_t>(row) * width + x] = 128;
  }
  // The texture name is made only once; a second Create re-specifies the same texture at the new
  // size.
  if (!Texture) glGenTextures(1, &Texture);
  glBindTexture(GL_TEXTURE_2D, Texture);
  // Rows are tightly packed single bytes, so a width that is not a multiple of 4 needs an
  // alignment of 1.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, width, height, 0, GL_RED, GL_UNSIGNED_BYTE, silence.data());
  glBindTexture(GL_TEXTURE_2D, 0);
}

void SpectrumTexture::Upload(const uint8_t* bytes) {
  glBindTexture(GL_TEXTURE_2D, Texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  // Replaces the whole picture, reading Width x Height bytes at the size of the last Create.
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, Width, Height, GL_RED, GL_UNSIGNED_BYTE, bytes);
  glBindTexture(GL_TEXTURE_2D, 0);
}

ChannelInput SpectrumTexture::Channel(const LookContext& context) const {
  return context.Channel(Texture, Width, Height, ChannelSampling::Nearest);
}
