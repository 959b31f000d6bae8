// ChannelImage: stb_image, compiled in here with static linkage so that programs which carry
// their own copy do not clash with this one.
#include "render/ChannelImage.h"

#include <cstring>
#include <vector>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO_WARNINGS
#include <stb/stb_image.h>

#include "render/GlFunctions.h"

ChannelImage::~ChannelImage() {
  if (Texture) glDeleteTextures(1, &Texture);
}

bool ChannelImage::Load(const std::string& path, std::string& error) {
  int width = 0;
  int height = 0;
  int channels = 0;
  stbi_uc* pixels = stbi_load(path.c_str(), &width, &height, &channels, 4);
  if (!pixels) {
    error = "image: " + path + ": " + stbi_failure_reason();
    return false;
  }
  // Flipped here rather than through stb's process-wide flag, which other readers share.
  const size_t row = static_cast<size_t>(width) * 4;
  std::vector<unsigned char> upright(row * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    std::memcpy(upright.data() + row * static_cast<size_t>(height - 1 - y), pixels + row * static_cast<size_t>(y), row);
  }
  stbi_image_free(pixels);

  if (!Texture) glGenTextures(1, &Texture);
  glBindTexture(GL_TEXTURE_2D, Texture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, upright.data());
  gl33::glGenerateMipmap(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, 0);
  Width = width;
  Height = height;
  return true;
}

ChannelInput ChannelImage::Channel(const LookContext& context) const {
  return context.Channel(Texture, Width, Height, ChannelSampling::RepeatMipmapped);
}
