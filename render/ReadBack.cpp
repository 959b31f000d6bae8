// Frame read-back (see ReadBack.h).
#include "render/ReadBack.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstring>

void FlipRows(const uint8_t* bottomUp, uint8_t* topDown, size_t rowBytes, int rows) {
  if (bottomUp == topDown) {
    for (int top = 0, bottom = rows - 1; top < bottom; ++top, --bottom) {
      std::swap_ranges(topDown + top * rowBytes, topDown + (top + 1) * rowBytes, topDown + bottom * rowBytes);
    }
    return;
  }
  for (int row = 0; row < rows; ++row) {
    std::memcpy(topDown + static_cast<size_t>(row) * rowBytes,
                bottomUp + static_cast<size_t>(rows - 1 - row) * rowBytes, rowBytes);
  }
}

void FinishFrame() { glFinish(); }

void ReadBackFrame(int width, int height, uint8_t* pixels) {
  const size_t rowBytes = static_cast<size_t>(width) * 4;
  // The frame is in the back buffer of a double-buffered window; a single-buffered surface
  // (SDL's offscreen driver) has only the one buffer, already the one read.
  GLboolean doubleBuffered = GL_FALSE;
  glGetBooleanv(GL_DOUBLEBUFFER, &doubleBuffered);
  if (doubleBuffered) glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
  FlipRows(pixels, pixels, rowBytes, height);
  // The window shows colour only; blending leaves partial alpha in the back buffer.
  for (size_t i = 3; i < rowBytes * static_cast<size_t>(height); i += 4) pixels[i] = 255;
}
