// TextureImage: a material's picture as plain RGBA8 pixels, owned by the
// material's TextureSlot. SceneIO fills it, the writer stores it, and the
// renderer uploads it as a GL texture (render/Textures.h).
#pragma once

#include <cstddef>
#include <cstdint>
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
