// StreamMusic: SDL2 audio output fed from the audio callback by Mp3Decoder, and the PlayClock
// that turns the frames handed to the device into the play position. All calls come from one
// thread; the audio callback runs on SDL's audio thread and is kept out by SDL's device lock
// while playback changes. The clock has a lock of its own, so a frame loop asking for the
// position never waits for a buffer to decode.
#include "sound/StreamMusic.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include <SDL.h>
#include <dlfcn.h>

namespace sound {

namespace {

constexpr size_t FrameBytes = Mp3Decoder::Channels * sizeof(int16_t);

int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// ALSA's own error reporter; libasound calls it with printf-style arguments.
extern "C" {
static void IgnoreAlsaError(const char* /*file*/, int /*line*/, const char* /*function*/, int /*error*/,
                            const char* /*format*/, ...) {}
}

// On a machine without a sound card libasound prints a dozen lines of its own while SDL
// probes it. Our one warning line already carries SDL's reason, so libasound is quieted
// (when it is installed at all: SDL loads it at run time, and so do we). Returns the
// library handle to close after SDL is done with it, or null.
void* QuietAlsa() {
  void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  if (!alsa) return nullptr;
  using ErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetErrorHandler = int (*)(ErrorHandler);
  auto setHandler = reinterpret_cast<SetErrorHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
  if (setHandler) setHandler(&IgnoreAlsaError);
  return alsa;
}

// Rounded up, so that the position reported right after a seek is the millisecond sought.
int64_t MsToFrames(uint32_t ms) { return (static_cast<int64_t>(ms) * Mp3Decoder::FrameRate + 999) / 1000; }

uint32_t FramesToMs(int64_t frames) {
  const int64_t ms = frames * 1000 / Mp3Decoder::FrameRate;
  return static_cast<uint32_t>(std::min<int64_t>(ms, UINT32_MAX));
}

}  // namespace

StreamMusic::~StreamMusic() { Stop(); }

PreparedMusic PrepareMusic(const std::string& fileName) {
  PreparedMusic music;
  music.FileName = fileName;
  auto decoder = std::make_unique<Mp3Decoder>();
  std::string error;
  const Result opened = decoder->OpenFile(fileName, &error);
  if (opened != Result::Ok) {
    music.Warning = std::string("sound: cannot ") + (opened == Result::FileNotFound ? "open" : "decode") + " \"" +
                    fileName + "\" (" + error + "); the music plays silently on the system clock";
    return music;
  }
  music.Decoder = std::move(decoder);
  return music;
}

void StreamMusic::Open(const char* fileName, bool loop) { OpenPrepared(PrepareMusic(fileName ? fileName : ""), loop); }

void StreamMusic::OpenPrepared(PreparedMusic music, bool loop) {
  if (Device && music.Decoder) {
    // Opening a device takes tens of milliseconds: an open one only changes its stream. The
    // callback is kept out while it does, and hands the device silence until Play.
    std::unique_ptr<Mp3Decoder> previous;
    LockAudio();
    previous = std::move(Decoder);
    Decoder = std::move(music.Decoder);
    Loop = loop;
    Started = false;
    PausedByUser = false;
    {
      std::lock_guard<std::mutex> lock(ClockLock);
      Clock.Hold(0);
    }
    UnlockAudio();
    return;
  }
  Stop();
  Loop = loop;
  Started = false;
  PausedByUser = false;
  {
    std::lock_guard<std::mutex> lock(ClockLock);
    Clock.Hold(0);
  }
  // The file first: without music there is nothing to open a device for.
  if (!music.Decoder) {
    std::fprintf(stderr, "%s\n", music.Warning.c_str());
    return;
  }
  // The callback reads the decoder only once Play has been called, under the device lock.
  Decoder = std::move(music.Decoder);
  if (!OpenDevice()) Decoder.reset();
}

bool StreamMusic::OpenDevice() {
  AlsaLibrary = QuietAlsa();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    std::fprintf(stderr, "sound: no audio device (%s); the music plays silently on the system clock\n",
                 SDL_GetError());
    CloseDevice();
    return false;
  }
  AudioStarted = true;
  // 1024 frames (23 ms) per callback: small enough that what is heard lags what the
  // position reports by little, large enough not to underrun on a busy machine.
  constexpr Uint16 DeviceBufferFrames = 1024;
  SDL_AudioSpec wanted{};
  wanted.freq = Mp3Decoder::FrameRate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = Mp3Decoder::Channels;
  wanted.samples = DeviceBufferFrames;
  wanted.callback = &StreamMusic::AudioCallback;
  wanted.userdata = this;
  SDL_AudioSpec obtained{};
  // No allowed changes: SDL converts to whatever the hardware wants, so the callback
  // always sees the decoder's format.
  Device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
  if (Device == 0) {
    std::fprintf(stderr, "sound: no audio device (%s); the music plays silently on the system clock\n",
                 SDL_GetError());
    CloseDevice();
    return false;
  }
  // The device runs from here on; the callback hands it silence until Play.
  SDL_PauseAudioDevice(Device, 0);
  return true;
}

void StreamMusic::CloseDevice() {
  // Closing the device waits for a running callback and ends the audio thread.
  if (Device) {
    SDL_CloseAudioDevice(Device);
    Device = 0;
  }
  if (AudioStarted) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    AudioStarted = false;
  }
  if (AlsaLibrary) {
    dlclose(AlsaLibrary);
    AlsaLibrary = nullptr;
  }
}

void StreamMusic::Play() {
  if (!Started) Restate(true, PausedByUser);
}

void StreamMusic::SetPaused(bool paused) {
  if (paused != PausedByUser) Restate(Started, paused);
}

void StreamMusic::Restate(bool started, bool paused) {
  LockAudio();
  const int64_t frame = PlayedFrames();
  Started = started;
  PausedByUser = paused;
  // The decoder goes back to where the clock is: on a pause what the device still had queued
  // plays out, and on resume the music goes on from the clock's position, not from the end
  // of that last buffer.
  MoveTo(frame);
  UnlockAudio();
}

void StreamMusic::Seek(uint32_t ms) {
  LockAudio();
  MoveTo(MsToFrames(ms));
  UnlockAudio();
}

void StreamMusic::MoveTo(int64_t frame) {
  if (Decoder) {
    // A looping music is sought within its length, while the clock keeps the whole count.
    const int64_t length = Decoder->LengthFrames();
    Decoder->Seek(Loop && length > 0 ? frame % length : frame);
  }
  std::lock_guard<std::mutex> lock(ClockLock);
  if (!Running()) {
    Clock.Hold(frame);
  } else if (Device) {
    Clock.RestartOnDevice(frame, NowNs());
  } else {
    Clock.RestartOnWallClock(frame, NowNs());
  }
}

uint32_t StreamMusic::PositionMs() { return FramesToMs(PlayedFrames()); }

uint32_t StreamMusic::LengthMs() { return Decoder ? FramesToMs(Decoder->LengthFrames()) : 0; }

void StreamMusic::Stop() {
  const int64_t frame = PlayedFrames();
  CloseDevice();
  Decoder.reset();
  Started = false;
  PausedByUser = false;
  std::lock_guard<std::mutex> lock(ClockLock);
  Clock.Hold(frame);
}

int64_t StreamMusic::PlayedFrames() {
  std::lock_guard<std::mutex> lock(ClockLock);
  return Clock.Played(NowNs());
}

void StreamMusic::LockAudio() {
  if (Device) SDL_LockAudioDevice(Device);
}

void StreamMusic::UnlockAudio() {
  if (Device) SDL_UnlockAudioDevice(Device);
}

void StreamMusic::AudioCallback(void* self, uint8_t* stream, int length) {
  auto* music = static_cast<StreamMusic*>(self);
  const size_t frames = static_cast<size_t>(length) / FrameBytes;
  if (!music->Running()) {
    std::memset(stream, 0, static_cast<size_t>(length));
    return;
  }
  auto* out = reinterpret_cast<int16_t*>(stream);
  const size_t decoded = music->Decoder ? music->Decoder->Read(out, frames, music->Loop) : 0;
  std::memset(out + decoded * Mp3Decoder::Channels, 0, (frames - decoded) * FrameBytes);
  // The silence after the end of music played once, or after a decode error, counts as
  // played too: the clock goes on at the device's pace and the picture runs on.
  std::lock_guard<std::mutex> lock(music->ClockLock);
  music->Clock.HandOver(static_cast<int64_t>(frames), NowNs());
}

}  // namespace sound
