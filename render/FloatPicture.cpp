// FloatPicture: the texture's storage. Half floats keep what a chain adds up (bloom, feedback)
// above 1 and its faint tails below 1/255 until the picture is written out.
#include "render/FloatPicture.h"

#include <GL/glext.h>

FloatPicture::~FloatPicture() {
  if (Name) glDeleteTextures(1, &Name);
}

void FloatPicture::Create(int width, int height) {
  if (!Name) glGenTextures(1, &Name);
  PixelWidth = width;
  PixelHeight = height;
  glBindTexture(GL_TEXTURE_2D, Name);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA16F, width, height, 0, GL_RGBA, GL_HALF_FLOAT, nullptr);
  glBindTexture(GL_TEXTURE_2D, 0);
}
