// CaptureLoop: the frames of a capture rendered through Session, read back one frame
// late and handed to the writer's queue. Owns nothing; used by demo-capture and bench-capture.
#pragma once

#include <csignal>
#include <cstdint>
#include <functional>

#include "tools/demo-capture/CaptureRange.h"

class FrameQueue;
class Session;
class PixelReader;

// Called after each frame is queued: frames done so far and the total.
using CaptureProgress = std::function<void(int64_t done, int64_t total)>;

enum class CaptureEnd {
  Done,         // every frame of the range is queued
  Interrupted,  // *stop became nonzero
  QueueFailed,  // the queue refused a frame: its writer failed (the encoder went away)
};

// Renders frames 0 .. range.FrameCount() - 1 at range.FrameTime(k). Frame k is read back
// while frame k + 1 is drawn. `stop` (set by a signal handler) is looked at once per frame.
CaptureEnd CaptureFrames(Session& renderer, const CaptureRange& range, PixelReader& reader, FrameQueue& queue,
                         const volatile std::sig_atomic_t& stop, const CaptureProgress& progress);
