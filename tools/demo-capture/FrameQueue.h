// FrameQueue: a small ring of frame buffers between the render thread and a writer thread
// that feeds them to a file descriptor (the encoder's pipe), so rendering goes on while the
// encoder takes the previous frames. Owns the buffers and the writer thread. Used by the
// capture loop. Every buffer is made up front: passing a frame allocates nothing.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class FrameQueue {
 public:
  FrameQueue(size_t frameBytes, int slots);
  ~FrameQueue();  // stops the writer without waiting for the frames still queued
  FrameQueue(const FrameQueue&) = delete;
  FrameQueue& operator=(const FrameQueue&) = delete;

  // Starts the writer thread on `fd` (not owned).
  void Start(int fd);
  // A free buffer of frameBytes to fill; waits while every buffer is queued. Null once a
  // write has failed or the queue is stopped: the frames no longer go anywhere.
  uint8_t* Acquire();
  // Queues the buffer returned by the last Acquire.
  void Submit();
  // Waits until every queued frame is written, then ends the writer. False when a write
  // failed; WriteError() then holds its errno (EPIPE: the reader went away).
  bool Drain();
  // Ends the writer as soon as its current write returns; queued frames are dropped.
  void Stop();
  int WriteError() const { return Error; }

 private:
  void WriteLoop();

  const size_t FrameBytes;
  std::vector<std::unique_ptr<uint8_t[]>> Buffers;
  std::mutex Lock;
  std::condition_variable Changed;
  size_t Head = 0;     // the oldest queued buffer, written next
  size_t Queued = 0;   // buffers waiting or being written
  bool Closing = false;  // no more frames will come
  bool Stopping = false;
  bool Failed = false;
  int Error = 0;
  int Fd = -1;
  std::thread Writer;
};
