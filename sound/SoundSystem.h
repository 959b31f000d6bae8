// The sound layer the demo driver talks to: a System that opens the audio device, Sounds
// that stream MP3 files (Mp3Decoder) and the one Channel that plays them and reports the
// play position in milliseconds, the production's only clock. Called by the demo driver.
//
// Ownership: SystemCreate allocates the System; System::Release closes it and frees it
// together with every Sound and the Channel it made. Sound::Release frees one Sound early
// (stopping the Channel if it plays that Sound). A Channel is never released by the caller:
// it lives as long as its System. No handle may be used after its System's Release.
//
// No device or no music: Init without an audio device returns NoDevice, CreateStream of a
// missing or undecodable file returns FileNotFound or BadFormat; each writes one warning line
// on standard error, and the System and Sound still work: playback then runs silently on the
// wall clock, so the picture keeps time with where the music would be.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "sound/Mp3Decoder.h"
#include "sound/PlayClock.h"
#include "sound/Result.h"

namespace sound {

constexpr unsigned Version = 0x00040400u;  // this layer's version, reported by GetVersion
constexpr unsigned ModeLoopNormal = 0x02;  // the stream starts over at its end
constexpr unsigned Mode2D = 0x08;          // accepted; every sound is 2D here
constexpr unsigned ModeHardware = 0x20;    // accepted; mixing is always done in software here
constexpr unsigned TimeUnitMs = 1;         // the only time unit: milliseconds
constexpr int ChannelFree = -1;            // PlaySound on whichever channel is free

class System;
class Sound;
class Channel;

// Allocates a System into *system; InvalidCall when system is null.
Result SystemCreate(System** system);

class System {
 public:
  Result GetVersion(unsigned* version);  // always Version
  // Opens the audio device (44100 Hz stereo, 1024-frame buffer). Without one: NoDevice and one
  // warning line; the System then plays silently on the wall clock. maxChannels must be >= 1;
  // flags and extraDriverData are accepted and unused.
  Result Init(int maxChannels, unsigned flags, void* extraDriverData);
  // Opens fileName as a stream (ModeLoopNormal loops it; other mode bits are accepted).
  // A missing or undecodable file gives FileNotFound or BadFormat and a warning naming the
  // file, but *sound is still set to a valid Sound that plays silently on the wall clock.
  Result CreateStream(const char* fileName, unsigned mode, void* extendedInfo, Sound** sound);
  // Starts sound from its beginning on the System's one channel (index ChannelFree or 0),
  // replacing whatever played there; *channel receives that Channel. Starting paused is not
  // supported (there is no call to resume): paused true gives InvalidCall.
  Result PlaySound(int channelIndex, Sound* sound, bool paused, Channel** channel);
  // Once per frame. Decoding runs in the audio callback, so a slow frame never starves the
  // device and this call has nothing left to do; it stays for the driver's call order.
  Result Update();
  // Stops playback and closes the audio device. Sounds stay valid until Release.
  Result Close();
  // Closes if needed, then frees every Sound, the Channel and the System itself.
  Result Release();

 private:
  friend Result SystemCreate(System** system);
  friend class Sound;
  friend class Channel;
  friend struct std::default_delete<System>;

  System();
  ~System();
  static void AudioCallback(void* userData, uint8_t* stream, int length);
  void LockAudio();    // keeps the audio callback out while the main thread changes playback
  void UnlockAudio();
  void ForgetSound(Sound* sound);
  void ReleaseAlsa();  // after SDL's audio is shut down

  bool Initialised = false;
  bool AudioStarted = false;  // SDL's audio subsystem is up and must be shut down
  uint32_t Device = 0;        // SDL audio device id; 0 when playing on the wall clock
  void* AlsaLibrary = nullptr;  // our hold on libasound while its error printing is off
  std::vector<std::unique_ptr<Sound>> Sounds;
  std::unique_ptr<Channel> PlayChannel;
};

class Sound {
 public:
  Result Release();  // frees this Sound; stops the Channel when it is playing it
  // Length of the whole stream in ms; 0 and the open result for a silent Sound.
  Result GetLength(unsigned* length, unsigned timeUnit);

 private:
  friend class System;
  friend class Channel;
  friend struct std::default_delete<Sound>;

  Sound(System& owner, bool loop, Result openResult, std::unique_ptr<Mp3Decoder> decoder);
  ~Sound() = default;

  System& Owner;
  bool Loop;
  Result OpenResult;                    // Ok, FileNotFound or BadFormat
  std::unique_ptr<Mp3Decoder> Decoder;  // null for a silent Sound
};

class Channel {
 public:
  // Moves playback to `position` ms (TimeUnitMs only); 0 restarts from the beginning.
  // A looping stream is sought within its length, but the reported position is `position`.
  Result SetPosition(unsigned position, unsigned timeUnit);
  // The position actually played, in ms since the start: 0 when playback starts, never
  // decreasing, smooth between audio callbacks. A looping stream keeps counting up across
  // its loops; a stream played once stops at its end. InvalidCall when nothing plays.
  Result GetPosition(unsigned* position, unsigned timeUnit);

 private:
  friend class System;
  friend struct std::default_delete<Channel>;

  explicit Channel(System& owner) : Owner(owner) {}
  ~Channel() = default;
  void Start(Sound* sound, int64_t frame);  // caller holds the audio lock
  void Fill(int16_t* out, size_t frames);   // audio thread

  System& Owner;
  Sound* Playing = nullptr;  // not owned: the System owns its Sounds
  std::mutex ClockLock;      // Clock is shared between the audio thread and GetPosition
  PlayClock Clock{Mp3Decoder::FrameRate};
};

}  // namespace sound
