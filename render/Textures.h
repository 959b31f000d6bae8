// The GL textures made from material pictures: Texture (a mipmapped GL texture
// of one TextureImage) and TextureList, which owns every texture of the run.
// The renderer fills the list while it prepares scenes; the Script owns the list.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "scene/TextureImage.h"

class Texture {
 public:
  // Makes the GL texture with a full mipmap chain; a GL context must be current.
  void Upload();
  void Bind() const;

  unsigned Name = 0;
  const TextureImage* Image = nullptr;  // not owned
};

class TextureList {
 public:
  TextureList();
  ~TextureList();
  // Makes, uploads and keeps a texture for the image; returns it (owned by the list).
  Texture* Add(const TextureImage& image);
  int32_t Count() const { return static_cast<int32_t>(Textures.size()); }
  const std::vector<std::unique_ptr<Texture>>& All() const { return Textures; }

 private:
  std::vector<std::unique_ptr<Texture>> Textures;  // in the order they were added
};
