// PixelReader: back-buffer read-back through pixel buffer objects, or directly where the
// GL has none.
#define GL_GLEXT_PROTOTYPES
#include "render/PixelReader.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdio>
#include <cstring>

#include "platform/Extensions.h"
#include "render/ReadBack.h"

PixelReader::PixelReader(int width, int height)
    : Width(width), Height(height), FrameBytes(static_cast<size_t>(width) * height * 4) {}

PixelReader::~PixelReader() {
  if (Buffers[0] != 0) glDeleteBuffers(2, Buffers);
}

void PixelReader::Open() {
  // Pixel buffer objects are core from GL 2.1 and otherwise GL_ARB_pixel_buffer_object.
  int major = 0, minor = 0;
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  if (version != nullptr) std::sscanf(version, "%d.%d", &major, &minor);
  const bool available = major > 2 || (major == 2 && minor >= 1) ||
                         ExtensionListContains(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)),
                                               "GL_ARB_pixel_buffer_object");
  if (!available) {
    Staging = std::make_unique<uint8_t[]>(2 * FrameBytes);  // the two frames that may be pending
    return;
  }
  glGenBuffers(2, Buffers);
  for (unsigned buffer : Buffers) {
    glBindBuffer(GL_PIXEL_PACK_BUFFER, buffer);
    glBufferData(GL_PIXEL_PACK_BUFFER, static_cast<GLsizeiptr>(FrameBytes), nullptr, GL_STREAM_READ);
  }
  glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
}

void PixelReader::Request() {
  // A double-buffered window is read from its back buffer; the offscreen driver's
  // single-buffered surface has only the one, already the one read.
  GLboolean doubleBuffered = GL_FALSE;
  glGetBooleanv(GL_DOUBLEBUFFER, &doubleBuffered);
  if (doubleBuffered) glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  if (Overlapped()) {
    glBindBuffer(GL_PIXEL_PACK_BUFFER, Buffers[Requested % 2]);
    glReadPixels(0, 0, Width, Height, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  } else {
    glReadPixels(0, 0, Width, Height, GL_BGRA, GL_UNSIGNED_BYTE, Staging.get() + (Requested % 2) * FrameBytes);
  }
  ++Requested;
}

void PixelReader::Collect(uint8_t* pixels) {
  if (!Overlapped()) {
    CopyFlipped(Staging.get() + (Collected % 2) * FrameBytes, pixels);
  } else {
    glBindBuffer(GL_PIXEL_PACK_BUFFER, Buffers[Collected % 2]);
    const void* mapped = glMapBuffer(GL_PIXEL_PACK_BUFFER, GL_READ_ONLY);
    if (mapped != nullptr) {
      CopyFlipped(static_cast<const uint8_t*>(mapped), pixels);
      glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
    } else {
      std::memset(pixels, 0, FrameBytes);  // a lost mapping gives a black frame, never stale memory
    }
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  }
  ++Collected;
}

void PixelReader::CopyFlipped(const uint8_t* bottomUp, uint8_t* pixels) const {
  FlipRows(bottomUp, pixels, static_cast<size_t>(Width) * 4, Height);
}
