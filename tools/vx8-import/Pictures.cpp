// Picture decoding with stb_image.
#include "tools/vx8-import/Pictures.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "scene/TextureImage.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO  // files are read here, so that errors name the cause
#include <stb/stb_image.h>

namespace {

// Pictures are stored uncompressed in the scene file; beyond this a scene of a
// few such pictures would no longer load in reasonable time or memory.
constexpr int MaxPictureSide = 8192;

}  // namespace

bool DecodePicture(const uint8_t* bytes, size_t size, TextureImage& image, std::string& error) {
  // stb_image takes the length as an int, so a larger buffer is refused rather than truncated.
  if (size == 0 || size > static_cast<size_t>(std::numeric_limits<int>::max())) {
    error = size == 0 ? "the picture is empty" : "the picture is too large";
    return false;
  }
  int width = 0, height = 0, channels = 0;
  // Only the header is read here, so a picture that is too large is refused before decoding
  // allocates its pixels.
  if (!stbi_info_from_memory(bytes, static_cast<int>(size), &width, &height, &channels)) {
    error = std::string("not a picture this tool reads (") + stbi_failure_reason() + ")";
    return false;
  }
  if (width > MaxPictureSide || height > MaxPictureSide) {
    error = "the picture is " + std::to_string(width) + " x " + std::to_string(height) + ", larger than " +
            std::to_string(MaxPictureSide) + " on a side";
    return false;
  }
  // Asking for 4 components makes stb return RGBA whatever the file holds; `channels` still
  // receives the file's own count.
  stbi_uc* pixels = stbi_load_from_memory(bytes, static_cast<int>(size), &width, &height, &channels, 4);
  if (pixels == nullptr) {
    error = std::string("the picture could not be decoded (") + stbi_failure_reason() + ")";
    return false;
  }
  image.SetSize(width, height, false);
  // Copies as many bytes as SetSize gave Pixels, which must be width × height × 4 to match stb's
  // RGBA buffer.
  std::memcpy(image.Pixels.data(), pixels, image.Pixels.size());
  stbi_image_free(pixels);
  return true;
}

bool ReadPictureFile(const std::string& path, TextureImage& image, std::string& error) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) {
    error = std::string("cannot open it: ") + std::strerror(errno);
    return false;
  }
  std::vector<uint8_t> bytes;
  uint8_t buffer[65536];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) bytes.insert(bytes.end(), buffer, buffer + got);
  const bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) {
    error = "cannot read it";
    return false;
  }
  // An empty file reaches DecodePicture with size 0 and is refused there as empty.
  return DecodePicture(bytes.data(), bytes.size(), image, error);
}
