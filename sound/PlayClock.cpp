// PlayClock: the play-position arithmetic of the music. The audio callback runs once per
// device buffer (about 23 ms at 1024 frames); between callbacks the position moves on the
// wall clock so that a frame loop polling it often sees evenly spaced, distinct times.
#include "sound/PlayClock.h"

#include <algorithm>

namespace sound {

void PlayClock::RestartOnDevice(int64_t frame, int64_t nowNs) {
  Source = Runs::OnDevice;
  HandedFrames = frame;
  AnchorFrame = frame;
  AnchorNs = nowNs;
  LastPlayed = frame;
}

void PlayClock::RestartOnWallClock(int64_t frame, int64_t nowNs) {
  RestartOnDevice(frame, nowNs);
  Source = Runs::OnWallClock;
}

void PlayClock::Hold(int64_t frame) {
  RestartOnDevice(frame, 0);
  Source = Runs::Held;
}

void PlayClock::HandOver(int64_t frames, int64_t nowNs) {
  if (Source != Runs::OnDevice) return;
  AnchorFrame = HandedFrames;
  AnchorNs = nowNs;
  HandedFrames += frames;
}

int64_t PlayClock::Played(int64_t nowNs) {
  if (Source == Runs::Held) return AnchorFrame;
  int64_t estimate = AnchorFrame + FramesSince(AnchorNs, nowNs);
  // The device cannot have played what it was not given: a late callback holds the clock
  // instead of letting it run ahead of the music.
  if (Source == Runs::OnDevice) estimate = std::min(estimate, HandedFrames);
  // Never step back, whatever order polls and callbacks (each with its own reading of the
  // wall clock) come in: a frame loop must never see its music go backwards.
  LastPlayed = std::max(LastPlayed, estimate);
  return LastPlayed;
}

int64_t PlayClock::FramesSince(int64_t sinceNs, int64_t nowNs) const {
  if (nowNs <= sinceNs) return 0;
  // Microseconds keep the product far from overflow (years of playback).
  const int64_t elapsedUs = (nowNs - sinceNs) / 1000;
  return elapsedUs * FramesPerSecond / 1000000;
}

}  // namespace sound
