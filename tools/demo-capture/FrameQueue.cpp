// FrameQueue: ring of frame buffers and the thread that writes them out in order.
#include "tools/demo-capture/FrameQueue.h"

#include <unistd.h>

#include <cerrno>

FrameQueue::FrameQueue(size_t frameBytes, int slots) : FrameBytes(frameBytes) {
  for (int i = 0; i < slots; ++i) Buffers.push_back(std::make_unique<uint8_t[]>(frameBytes));
}

FrameQueue::~FrameQueue() { Stop(); }

void FrameQueue::Start(int fd) {
  Fd = fd;
  Writer = std::thread(&FrameQueue::WriteLoop, this);
}

// The free slot is the one just past the queued run: with 4 slots, Head 2 and Queued 1, it returns
// Buffers[3]. The predicate also wakes on Failed or Stopping, so the render thread never blocks on
// a dead writer.
uint8_t* FrameQueue::Acquire() {
  std::unique_lock<std::mutex> hold(Lock);
  Changed.wait(hold, [this] { return Queued < Buffers.size() || Failed || Stopping; });
  if (Failed || Stopping) return nullptr;
  return Buffers[(Head + Queued) % Buffers.size()].get();
}

void FrameQueue::Submit() {
  {
    std::lock_guard<std::mutex> hold(Lock);
    ++Queued;
  }
  Changed.notify_all();
}

bool FrameQueue::Drain() {
  {
    std::lock_guard<std::mutex> hold(Lock);
    Closing = true;
  }
  Changed.notify_all();
  // The writer returns only when Queued reaches 0 under Closing, or after a failed write.
  if (Writer.joinable()) Writer.join();
  std::lock_guard<std::mutex> hold(Lock);
  return !Failed && Queued == 0;
}

void FrameQueue::Stop() {
  {
    std::lock_guard<std::mutex> hold(Lock);
    Stopping = true;
  }
  Changed.notify_all();
  if (Writer.joinable()) Writer.join();
}

void FrameQueue::WriteLoop() {
  for (;;) {
    const uint8_t* frame = nullptr;
    {
      std::unique_lock<std::mutex> hold(Lock);
      Changed.wait(hold, [this] { return Queued > 0 || Closing || Stopping; });
      // Stopping wins over frames still queued: they are dropped.
      if (Stopping || Queued == 0) return;  // stopped, or closing with everything written
      frame = Buffers[Head].get();
    }
    // The buffer stays queued while it is written, so Acquire never hands it out.
    size_t written = 0;
    while (written < FrameBytes) {
      const ssize_t result = write(Fd, frame + written, FrameBytes - written);
      // An interrupted write is retried from the same offset unless Stop was called meanwhile.
      if (result < 0 && errno == EINTR) {
        std::lock_guard<std::mutex> hold(Lock);
        if (Stopping) return;
        continue;
      }
      if (result <= 0) {
        {
          std::lock_guard<std::mutex> hold(Lock);
          Failed = true;
          // A write that returns 0 sets no errno, so EIO stands in as the error.
          Error = result < 0 ? errno : EIO;
        }
        Changed.notify_all();
        return;
      }
      written += static_cast<size_t>(result);
    }
    {
      std::lock_guard<std::mutex> hold(Lock);
      // Head moves on only after the whole frame is written, which frees that slot for Acquire.
      Head = (Head + 1) % Buffers.size();
      --Queued;
    }
    Changed.notify_all();
  }
}
