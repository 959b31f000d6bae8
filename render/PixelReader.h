// PixelReader: reads finished frames out of the window's back buffer one frame late, through
// two GL pixel buffer objects, so the copy of frame k overlaps the drawing of frame k + 1.
// Owns the buffer objects (released in the window's context, which must still be current).
// Used by the capture loop after Session::Render.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

class PixelReader {
 public:
  PixelReader(int width, int height);
  ~PixelReader();
  PixelReader(const PixelReader&) = delete;
  PixelReader& operator=(const PixelReader&) = delete;

  // Makes the buffer objects in the current context. Where the GL has no pixel buffer
  // objects the reader copies at once instead (same pixels, no overlap). Allocates.
  void Open();
  bool Overlapped() const { return Buffers[0] != 0; }

  // Starts reading the frame now in the back buffer. At most two reads may be pending.
  void Request();
  // Copies the oldest pending frame into `pixels` (width x height x 4 bytes, top row first,
  // each pixel blue, green, red and an unspecified fourth byte: the order Mesa keeps the
  // window in, so the GL copies without reordering). Waits for that frame if not ready.
  void Collect(uint8_t* pixels);
  int Pending() const { return Requested - Collected; }

 private:
  void CopyFlipped(const uint8_t* bottomUp, uint8_t* pixels) const;

  const int Width;
  const int Height;
  const size_t FrameBytes;
  unsigned Buffers[2] = {0, 0};
  std::unique_ptr<uint8_t[]> Staging;  // the synchronous path's two frames
  int Requested = 0;
  int Collected = 0;
};
