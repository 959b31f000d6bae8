// Material pictures and the GL textures made from them: TextureImage (owned by
// a material's TextureSlot), Texture (a mipmapped GL texture) and TextureList,
// which owns every texture of the run. The renderer fills the list while it
// prepares scenes; the Script owns the list.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// RGBA8 pixels, rows in file order (the first row is texture row 0).
class TextureImage {
 public:
  // Sets the size and alpha flag and allocates width x height x 4 bytes.
  void SetSize(int32_t width, int32_t height, bool alpha);

  int32_t Width = 0;
  int32_t Height = 0;
  std::vector<uint8_t> Pixels;
  bool Alpha = false;  // blend materials and billboards that use this picture
};

class Texture {
 public:
  // Makes the GL texture with a full mipmap chain; a GL context must be current.
  void Upload();
  void Bind() const;
  const TextureImage* GetImage() const { return Image; }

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
