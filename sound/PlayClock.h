// PlayClock: turns what the audio thread hands to the device into a play position that is
// monotonic and smooth, carried forward on the wall clock between the device's callbacks.
// Pure bookkeeping on given times (no clock, no lock), owned by StreamMusic; tests drive it directly.
#pragma once

#include <cstdint>

namespace sound {

class PlayClock {
 public:
  explicit PlayClock(int framesPerSecond) : FramesPerSecond(framesPerSecond) {}

  // The position becomes `frame` at `nowNs`; from then on it advances only as the device
  // consumes what is handed to it.
  void RestartOnDevice(int64_t frame, int64_t nowNs);
  // The position becomes `frame` at `nowNs` and then advances in real time: the clock
  // of a silent stream (no audio device, or music that cannot be decoded).
  void RestartOnWallClock(int64_t frame, int64_t nowNs);
  // The position becomes `frame` and stays there (paused, or not started yet) until a restart.
  void Hold(int64_t frame);

  // The audio callback at `nowNs` handed `frames` more frames to the device. Everything
  // handed before has been played by now; these frames are queued in the device's buffer.
  // Ignored unless the clock runs on the device.
  void HandOver(int64_t frames, int64_t nowNs);

  // Frames played by `nowNs`: never less than an earlier answer since the last restart or
  // hold, and never more than has been handed to the device (unless on the wall clock).
  int64_t Played(int64_t nowNs);

  int64_t Handed() const { return HandedFrames; }
  bool OnWallClock() const { return Source == Runs::OnWallClock; }
  bool Holding() const { return Source == Runs::Held; }

 private:
  enum class Runs { OnDevice, OnWallClock, Held };

  int64_t FramesSince(int64_t sinceNs, int64_t nowNs) const;

  int64_t FramesPerSecond;
  Runs Source = Runs::Held;
  int64_t HandedFrames = 0;  // position of the end of what the device has been given
  int64_t AnchorFrame = 0;   // known played position at AnchorNs (the held position when Held)
  int64_t AnchorNs = 0;
  int64_t LastPlayed = 0;    // the last answer of Played, which later answers never undercut
};

}  // namespace sound
