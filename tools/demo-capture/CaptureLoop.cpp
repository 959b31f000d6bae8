// CaptureLoop: render, request the read-back, then collect the previous frame into the queue.
#include "tools/demo-capture/CaptureLoop.h"

#include "driver/Session.h"
#include "tools/demo-capture/FrameQueue.h"
#include "render/PixelReader.h"

namespace {

// Moves the oldest pending frame into the queue; false when the queue takes no more.
bool QueueOldest(PixelReader& reader, FrameQueue& queue) {
  uint8_t* slot = queue.Acquire();
  if (slot == nullptr) return false;
  reader.Collect(slot);
  queue.Submit();
  return true;
}

}  // namespace

CaptureEnd CaptureFrames(Session& renderer, const CaptureRange& range, PixelReader& reader, FrameQueue& queue,
                         const volatile std::sig_atomic_t& stop, const CaptureProgress& progress) {
  const int64_t total = range.FrameCount();
  for (int64_t frame = 0; frame < total; ++frame) {
    if (stop) return CaptureEnd::Interrupted;
    renderer.Render(range.FrameTime(frame));
    reader.Request();
    if (frame == 0) continue;
    if (!QueueOldest(reader, queue)) return CaptureEnd::QueueFailed;
    if (progress) progress(frame, total);
  }
  if (stop) return CaptureEnd::Interrupted;
  if (reader.Pending() > 0 && !QueueOldest(reader, queue)) return CaptureEnd::QueueFailed;
  if (progress) progress(total, total);
  return CaptureEnd::Done;
}
