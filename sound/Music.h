// Music: the production's music and its play clock, the only clock a production runs on.
// One interface for everything that plays a production (the demo, the player); the real
// one streams an MP3 to the audio device (StreamMusic), tests use a scripted one.
#pragma once

#include <cstdint>
#include <memory>

namespace sound {

class Music {
 public:
  virtual ~Music() = default;
  // Opens the audio device and the MP3. Without a device, or when the file is missing or
  // undecodable, one warning line goes to standard error and the music then plays
  // silently on the wall clock, so the picture keeps time. `loop`: the stream starts over
  // at its end; without it, past the end of the music the clock goes on in real time.
  virtual void Open(const char* fileName, bool loop) = 0;
  virtual void Play() = 0;                  // plays from the current position (0 after Open)
  virtual void SetPaused(bool paused) = 0;  // music and clock stop and resume together
  virtual bool Paused() const = 0;
  virtual void Seek(uint32_t ms) = 0;       // music and clock land at ms together; paused too
  virtual uint32_t PositionMs() = 0;        // monotonic between seeks
  virtual uint32_t LengthMs() = 0;          // 0 when silent or unknown
  virtual void Stop() = 0;                  // stops and closes the device; safe in any state
};

// The real music: libmpg123 into an SDL2 audio device.
std::unique_ptr<Music> MakeStreamMusic();

// True when the SDL2 and libmpg123 found at run time are new enough for this layer.
bool SoundLibrariesSupported();

}  // namespace sound
