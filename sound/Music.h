// Music: the production's music and its play clock, the only clock a production runs on.
// The one interface players (the demo driver, the player) use to open, play, pause, seek and
// stop the music; StreamMusic (sound/StreamMusic.h) is the real one, tests may bring their own.
//
// All calls come from one thread. Positions are milliseconds from the start of the music.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "sound/Mp3Decoder.h"

namespace sound {

// A music file read and decoded ahead of Open, on any thread: the player reads a changed
// music file on its loader thread, so that its frame loop only swaps the stream in.
struct PreparedMusic {
  std::string FileName;
  std::unique_ptr<Mp3Decoder> Decoder;  // null when the file could not be opened or decoded
  std::string Warning;                  // then: the line Open writes on standard error
};
// Reads and decodes `fileName` (slow: the whole file is read and scanned). Prints nothing.
PreparedMusic PrepareMusic(const std::string& fileName);

class Music {
 public:
  virtual ~Music() = default;

  // Opens the audio device and the MP3 `fileName`, held at 0 until Play. Without a device, or
  // when the file is missing or does not decode, writes one warning line on standard error and
  // then plays silently on the wall clock, so the picture keeps time. With `loop` the music
  // starts over at its end; without it, past the end the clock goes on in real time, in silence.
  // Opening again closes what was open first.
  virtual void Open(const char* fileName, bool loop) = 0;
  // Open with the file already read and decoded (PrepareMusic): the same outcome, without
  // the wait. By default the file is opened again by name.
  virtual void OpenPrepared(PreparedMusic music, bool loop) { Open(music.FileName.c_str(), loop); }
  // Starts the music and its clock from the current position (0 after Open). While paused it
  // starts on resume; a second Play changes nothing.
  virtual void Play() = 0;
  // Paused, the music and the clock stop together; resumed, both go on from where they stopped.
  virtual void SetPaused(bool paused) = 0;
  virtual bool Paused() const = 0;
  // The music and the clock land at `ms` together (the clock at once, what is heard within one
  // audio buffer). Works paused or not started too; past the end of music that does not loop
  // it lands in the silence after it.
  virtual void Seek(uint32_t ms) = 0;
  // Where the music is: never less than an earlier answer since the last Seek or Open, and
  // smooth between the audio device's callbacks. A looping music keeps counting up.
  virtual uint32_t PositionMs() = 0;
  // The length of the music file; 0 when it plays silently.
  virtual uint32_t LengthMs() = 0;
  // Stops the music and closes the audio device; the position holds where it stopped. Safe in
  // any state and repeated; Open starts afresh. A Music never opened, or stopped, has no
  // music: Play then runs the silent wall clock, without a warning.
  virtual void Stop() = 0;
};

}  // namespace sound
