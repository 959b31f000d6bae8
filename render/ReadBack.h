// Reading finished frames back from the window: the synchronous read of demo-frame and
// the benchmarks, and the one row flip every read-back shares (PixelReader, the capture's
// overlapped read, uses it too). Nothing here allocates.
#pragma once

#include <cstddef>
#include <cstdint>

// Waits until the GL has finished drawing the frame (for timing).
void FinishFrame();

// Copies the frame in the current window's back buffer into `pixels` (width x height x 4
// bytes, RGBA, top row first), opaque as the window shows it.
void ReadBackFrame(int width, int height, uint8_t* pixels);

// Copies `rows` rows of `rowBytes` bytes from GL's bottom-up order into top-row-first
// order. `bottomUp` may be `topDown` itself: the rows are then swapped in place.
void FlipRows(const uint8_t* bottomUp, uint8_t* topDown, size_t rowBytes, int rows);
