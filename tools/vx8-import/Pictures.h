// Material pictures for the importer: PNG, JPEG, TGA, BMP and the other formats
// stb_image reads, decoded into the RGBA TextureImage a scene file carries
// (first row first, as the picture is stored). Used by the material import.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class TextureImage;

// Decodes a picture held in memory. False with the cause in `error`.
bool DecodePicture(const uint8_t* bytes, size_t size, TextureImage& image, std::string& error);
// Reads and decodes a picture file. False with the cause in `error`.
bool ReadPictureFile(const std::string& path, TextureImage& image, std::string& error);
