// StreamMusic: the real Music. An MP3 decoded by Mp3Decoder in the audio callback of an SDL2
// audio device (44100 Hz stereo, 1024-frame buffer), with the PlayClock that turns what the
// callback hands over into the play position. Owns the device, the decoder and the clock.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>

#include "sound/Mp3Decoder.h"
#include "sound/Music.h"
#include "sound/PlayClock.h"

namespace sound {

class StreamMusic final : public Music {
 public:
  StreamMusic() = default;
  ~StreamMusic() override;  // stops
  StreamMusic(const StreamMusic&) = delete;
  StreamMusic& operator=(const StreamMusic&) = delete;

  void Open(const char* fileName, bool loop) override;
  // With an audio device already open the device is kept and only the stream changes.
  void OpenPrepared(PreparedMusic music, bool loop) override;
  void Play() override;
  void SetPaused(bool paused) override;
  bool Paused() const override { return PausedByUser; }
  void Seek(uint32_t ms) override;
  uint32_t PositionMs() override;
  uint32_t LengthMs() override;
  void Stop() override;

  // True while the music reaches an audio device; false when it plays silently on the wall clock.
  bool Audible() const { return Device != 0; }

 private:
  static void AudioCallback(void* self, uint8_t* stream, int length);
  bool OpenDevice();  // false after writing the warning line
  void CloseDevice();
  // Starts, pauses or resumes: the clock's current position, with the new state.
  void Restate(bool started, bool paused);
  // Moves the decoder to `frame` and puts the clock there, running or held as the state says.
  // Called with the audio callback kept out.
  void MoveTo(int64_t frame);
  bool Running() const { return Started && !PausedByUser; }
  void LockAudio();  // keeps the audio callback out while the main thread changes playback
  void UnlockAudio();
  int64_t PlayedFrames();

  std::unique_ptr<Mp3Decoder> Decoder;  // null when playing silently
  bool Loop = false;
  bool Started = false;       // Play was called since Open
  bool PausedByUser = false;  // SetPaused(true)
  uint32_t Device = 0;        // SDL audio device id; 0 when playing on the wall clock
  bool AudioStarted = false;  // SDL's audio subsystem is up and must be shut down
  void* AlsaLibrary = nullptr;  // our hold on libasound while its error printing is off
  std::mutex ClockLock;       // Clock is shared between the audio callback and PositionMs
  PlayClock Clock{Mp3Decoder::FrameRate};
};

}  // namespace sound
