// ChannelImage: a PNG or JPEG read for a shader's channel ({"image": FILE}), upright (stb
// reads top row first, GL wants the bottom row first), linear-filtered with mipmaps and
// repeated through the LookContext's sampler. Owns the texture. Loaded at build time.
#pragma once

#include <GL/gl.h>

#include <string>

#include "render/LookContext.h"

class ChannelImage {
 public:
  ChannelImage() = default;
  ~ChannelImage();
  ChannelImage(const ChannelImage&) = delete;
  ChannelImage& operator=(const ChannelImage&) = delete;

  // Reads `path` and makes the texture in the current context; on failure keeps what it had
  // and sets `error` to "image: PATH: cause".
  bool Load(const std::string& path, std::string& error);
  ChannelInput Channel(const LookContext& context) const;

 private:
  GLuint Texture = 0;  // owned
  int Width = 0;
  int Height = 0;
};
