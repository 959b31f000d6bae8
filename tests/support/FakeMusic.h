// FakeMusic: a scripted sound::Music for tests of what plays a production (the demo's
// driver and frame loop, the player). Every call but the position reads becomes one line
// in a log the test hands in, usually a FakePlatform's call log, so the order of window,
// music and production steps reads from one list. The position is either scripted read by
// read, or behaves like real music on a clock the test controls: it runs with the clock
// while playing, stands still while paused and lands exactly where it is sought.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sound/Music.h"

class Platform;

class FakeMusic : public sound::Music {
 public:
  // `log` receives lines such as "music.Open data/nocturne.mp3 loop", "music.Play",
  // "music.SetPaused 1", "music.Seek 4950", "music.Stop". `clock` is the millisecond
  // clock a playing music follows (null: only Seek moves the position).
  explicit FakeMusic(std::vector<std::string>& log, Platform* clock = nullptr);

  // Scripted positions, one per PositionMs call, the last one repeated; while any are
  // set they are all PositionMs answers, whatever was sought.
  std::vector<uint32_t> Positions;
  uint32_t Length = 0;  // what LengthMs answers

  // --- Observation ---
  int PositionReads = 0;
  bool IsOpen() const { return Opened; }
  bool IsPlaying() const { return Playing; }

  // --- sound::Music ---
  void Open(const char* fileName, bool loop) override;
  // "music.Open NAME once decoded" (or "not decoded"): the file was read ahead of the call.
  void OpenPrepared(sound::PreparedMusic music, bool loop) override;
  void Play() override;
  void SetPaused(bool paused) override;
  bool Paused() const override { return PausedNow; }
  void Seek(uint32_t ms) override;
  uint32_t PositionMs() override;
  uint32_t LengthMs() override { return Length; }
  void Stop() override;

 private:
  uint32_t Now() const;
  uint32_t Running() const;  // the clock-driven position now
  void Record(const std::string& line) { Log.push_back(line); }

  std::vector<std::string>& Log;
  Platform* Clock;
  size_t NextScripted = 0;
  bool Opened = false;
  bool Playing = false;
  bool PausedNow = false;
  uint32_t Anchor = 0;       // the position at AnchorTicks
  uint32_t AnchorTicks = 0;  // clock time of the last change of state or position
};
