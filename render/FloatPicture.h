// FloatPicture: an RGBA16F texture of a fixed size, the buffer a look draws into and reads
// from (a layer's picture and history, an effect's intermediate steps). Owns the texture,
// which every context of the window's share group sees. Made at build time by the looks.
#pragma once

#include <GL/gl.h>

class FloatPicture {
 public:
  FloatPicture() = default;
  ~FloatPicture();  // any context of the share group may be current
  FloatPicture(const FloatPicture&) = delete;
  FloatPicture& operator=(const FloatPicture&) = delete;

  // Makes the texture (linear, clamped to its edge), contents undefined until drawn or
  // cleared. A GL context must be current.
  void Create(int width, int height);
  GLuint Texture() const { return Name; }
  int Width() const { return PixelWidth; }
  int Height() const { return PixelHeight; }

 private:
  GLuint Name = 0;  // owned
  int PixelWidth = 0;
  int PixelHeight = 0;
};
