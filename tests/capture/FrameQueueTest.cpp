// The capture's frame queue over a real pipe: draining writes every frame whole and in
// order through a ring smaller than the capture; stopping drops what is still queued
// once the frame being written is out; a reader that goes away fails the queue with
// EPIPE, and no further frame is taken. Frames are larger than the pipe holds, so every
// frame is written in pieces while the other side reads.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "tools/demo-capture/FrameQueue.h"

namespace {

constexpr size_t FrameBytes = 96 * 1024;

// A pipe whose ends close with it; its capacity is cut to one page, far below a frame.
struct Pipe {
  Pipe() {
    EXPECT_EQ(pipe(Ends), 0);
    fcntl(Ends[1], F_SETPIPE_SZ, 4096);
  }
  ~Pipe() {
    CloseRead();
    CloseWrite();
  }
  void CloseRead() {
    if (Ends[0] >= 0) close(Ends[0]);
    Ends[0] = -1;
  }
  void CloseWrite() {
    if (Ends[1] >= 0) close(Ends[1]);
    Ends[1] = -1;
  }
  int Read() const { return Ends[0]; }
  int Write() const { return Ends[1]; }
  int Ends[2] = {-1, -1};
};

// Reads until end of file.
std::vector<uint8_t> ReadAll(int fd) {
  std::vector<uint8_t> bytes;
  uint8_t chunk[8192];
  for (;;) {
    const ssize_t got = read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return bytes;
    bytes.insert(bytes.end(), chunk, chunk + got);
  }
}

// Frame k is filled with the byte k + 1, with its index in its first byte.
void Fill(uint8_t* frame, int k) {
  std::memset(frame, k + 1, FrameBytes);
  frame[0] = static_cast<uint8_t>(k);
}

// Which frames `bytes` holds, in order; -1 for a frame that is not whole and unchanged.
std::vector<int> FramesIn(const std::vector<uint8_t>& bytes) {
  std::vector<int> frames;
  for (size_t at = 0; at < bytes.size(); at += FrameBytes) {
    if (bytes.size() - at < FrameBytes) {
      frames.push_back(-1);
      break;
    }
    const int k = bytes[at];
    bool whole = true;
    for (size_t i = 1; i < FrameBytes && whole; ++i) whole = bytes[at + i] == static_cast<uint8_t>(k + 1);
    frames.push_back(whole ? k : -1);
  }
  return frames;
}

class FrameQueueTest : public testing::Test {
 protected:
  // A reader that went away must show as a failed write, not end the test program.
  void SetUp() override { previous = signal(SIGPIPE, SIG_IGN); }
  void TearDown() override { signal(SIGPIPE, previous); }
  sighandler_t previous = SIG_DFL;
};

TEST_F(FrameQueueTest, DrainWritesEveryFrameWholeAndInOrder) {
  struct Case {
    int Slots;
    int Frames;
  };
  for (const Case& c : {Case{1, 3}, Case{3, 3}, Case{3, 10}, Case{4, 0}}) {
    SCOPED_TRACE(testing::Message() << c.Slots << " slots, " << c.Frames << " frames");
    Pipe pipe;
    std::vector<uint8_t> received;
    std::thread reader([&] { received = ReadAll(pipe.Read()); });
    {
      FrameQueue queue(FrameBytes, c.Slots);
      queue.Start(pipe.Write());
      for (int k = 0; k < c.Frames; ++k) {
        uint8_t* frame = queue.Acquire();  // waits while every slot is queued
        ASSERT_NE(frame, nullptr) << "frame " << k;
        Fill(frame, k);
        queue.Submit();
      }
      EXPECT_TRUE(queue.Drain());
      EXPECT_EQ(queue.WriteError(), 0);
    }
    pipe.CloseWrite();
    reader.join();
    std::vector<int> expected;
    for (int k = 0; k < c.Frames; ++k) expected.push_back(k);
    EXPECT_EQ(FramesIn(received), expected);
  }
}

TEST_F(FrameQueueTest, StopDropsTheQueuedFramesAfterTheOneBeingWritten) {
  Pipe pipe;
  FrameQueue queue(FrameBytes, 3);
  queue.Start(pipe.Write());
  for (int k = 0; k < 3; ++k) {
    uint8_t* frame = queue.Acquire();
    ASSERT_NE(frame, nullptr);
    Fill(frame, k);
    queue.Submit();
  }
  // Nobody reads yet: the writer hangs in frame 0 (larger than the pipe holds) with every
  // slot queued, so the next Acquire can only return once Stop has begun, and it returns no
  // buffer. Stop comes only once the writer is inside frame 0: the pipe holds its first bytes.
  int pending = 0;
  for (int tries = 0; tries < 2000 && pending == 0; ++tries) {
    ASSERT_EQ(ioctl(pipe.Read(), FIONREAD, &pending), 0);
    if (pending == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_GT(pending, 0) << "the writer never began frame 0";
  std::thread stopper([&] { queue.Stop(); });
  EXPECT_EQ(queue.Acquire(), nullptr);
  std::vector<uint8_t> received;
  std::thread reader([&] { received = ReadAll(pipe.Read()); });
  stopper.join();  // returns once frame 0 is out
  pipe.CloseWrite();
  reader.join();
  EXPECT_EQ(FramesIn(received), std::vector<int>{0});
  EXPECT_EQ(queue.Acquire(), nullptr) << "a stopped queue takes no frame";
}

TEST_F(FrameQueueTest, BrokenPipeFailsWithEpipeAndTakesNoMoreFrames) {
  struct Case {
    const char* Name;
    size_t ReadBeforeClosing;  // bytes the reader takes before it goes away
  };
  for (const Case& c : {Case{"reader gone before the first frame", 0},
                        Case{"reader gone after one frame", FrameBytes},
                        Case{"reader gone inside the second frame", FrameBytes + FrameBytes / 2}}) {
    SCOPED_TRACE(c.Name);
    Pipe pipe;
    std::thread reader([&] {
      std::vector<uint8_t> part(c.ReadBeforeClosing);
      size_t got = 0;
      while (got < part.size()) {
        const ssize_t n = read(pipe.Read(), part.data() + got, part.size() - got);
        if (n <= 0) break;
        got += static_cast<size_t>(n);
      }
      pipe.CloseRead();
    });
    FrameQueue queue(FrameBytes, 2);
    queue.Start(pipe.Write());
    // Frames go on until the queue refuses one; the writer fails within a few.
    int taken = 0;
    while (uint8_t* frame = queue.Acquire()) {
      Fill(frame, taken++);
      queue.Submit();
      ASSERT_LT(taken, 100) << "the queue kept taking frames after the reader went away";
    }
    reader.join();
    EXPECT_FALSE(queue.Drain());
    EXPECT_EQ(queue.WriteError(), EPIPE);
    EXPECT_EQ(queue.Acquire(), nullptr);
  }
}

}  // namespace
