// The sound layer: SDL2 audio output fed from the audio callback by Mp3Decoder, and the
// channel's PlayClock that turns the frames handed to the device into a play position.
// All calls come from one thread (the driver's main thread); the audio callback runs on
// SDL's audio thread and is kept out by SDL's device lock while playback changes.
#include "sound/SoundSystem.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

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

}  // namespace

Result SystemCreate(System** system) {
  if (!system) return Result::InvalidCall;
  *system = new System();
  return Result::Ok;
}

System::System() = default;
System::~System() = default;

Result System::GetVersion(unsigned* version) {
  if (!version) return Result::InvalidCall;
  *version = Version;
  return Result::Ok;
}

Result System::Init(int maxChannels, unsigned /*flags*/, void* /*extraDriverData*/) {
  if (Initialised || maxChannels < 1) return Result::InvalidCall;
  Initialised = true;
  if (!PlayChannel) PlayChannel.reset(new Channel(*this));

  AlsaLibrary = QuietAlsa();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    std::fprintf(stderr, "sound: no audio device (%s); the music plays silently on the system clock\n",
                 SDL_GetError());
    ReleaseAlsa();
    return Result::NoDevice;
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
  wanted.callback = &System::AudioCallback;
  wanted.userdata = this;
  SDL_AudioSpec obtained{};
  // No allowed changes: SDL converts to whatever the hardware wants, so the callback
  // always sees the decoder's format.
  Device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
  if (Device == 0) {
    std::fprintf(stderr, "sound: no audio device (%s); the music plays silently on the system clock\n",
                 SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    AudioStarted = false;
    ReleaseAlsa();
    return Result::NoDevice;
  }
  return Result::Ok;
}

Result System::CreateStream(const char* fileName, unsigned mode, void* /*extendedInfo*/, Sound** sound) {
  if (!Initialised || !fileName || !sound) return Result::InvalidCall;
  auto decoder = std::make_unique<Mp3Decoder>();
  std::string error;
  const Result opened = decoder->OpenFile(fileName, &error);
  if (opened != Result::Ok) {
    std::fprintf(stderr, "sound: cannot %s \"%s\" (%s); the music plays silently on the system clock\n",
                 opened == Result::FileNotFound ? "open" : "decode", fileName, error.c_str());
    decoder.reset();
  }
  const bool loop = (mode & ModeLoopNormal) != 0;
  Sounds.push_back(std::unique_ptr<Sound>(new Sound(*this, loop, opened, std::move(decoder))));
  *sound = Sounds.back().get();
  return opened;
}

Result System::PlaySound(int channelIndex, Sound* sound, bool paused, Channel** channel) {
  if (!Initialised || !channel || paused || (channelIndex != ChannelFree && channelIndex != 0)) {
    return Result::InvalidCall;
  }
  const bool ours = std::any_of(Sounds.begin(), Sounds.end(), [sound](const auto& s) { return s.get() == sound; });
  if (!sound || !ours) return Result::InvalidCall;
  LockAudio();
  PlayChannel->Start(sound, 0);
  UnlockAudio();
  if (Device) SDL_PauseAudioDevice(Device, 0);
  *channel = PlayChannel.get();
  return Result::Ok;
}

Result System::Update() { return Initialised ? Result::Ok : Result::InvalidCall; }

Result System::Close() {
  // Closing the device waits for a running callback and ends the audio thread.
  if (Device) {
    SDL_CloseAudioDevice(Device);
    Device = 0;
  }
  if (AudioStarted) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    AudioStarted = false;
  }
  ReleaseAlsa();
  if (PlayChannel) PlayChannel->Playing = nullptr;
  Initialised = false;
  return Result::Ok;
}

Result System::Release() {
  Close();
  delete this;
  return Result::Ok;
}

void System::ReleaseAlsa() {
  if (AlsaLibrary) {
    dlclose(AlsaLibrary);
    AlsaLibrary = nullptr;
  }
}

void System::LockAudio() {
  if (Device) SDL_LockAudioDevice(Device);
}

void System::UnlockAudio() {
  if (Device) SDL_UnlockAudioDevice(Device);
}

void System::ForgetSound(Sound* sound) {
  LockAudio();
  if (PlayChannel && PlayChannel->Playing == sound) PlayChannel->Playing = nullptr;
  UnlockAudio();
  Sounds.erase(std::remove_if(Sounds.begin(), Sounds.end(), [sound](const auto& s) { return s.get() == sound; }),
               Sounds.end());
}

void System::AudioCallback(void* userData, uint8_t* stream, int length) {
  auto* system = static_cast<System*>(userData);
  Channel* channel = system->PlayChannel.get();
  if (!channel || !channel->Playing) {
    std::memset(stream, 0, static_cast<size_t>(length));
    return;
  }
  channel->Fill(reinterpret_cast<int16_t*>(stream), static_cast<size_t>(length) / FrameBytes);
}

Sound::Sound(System& owner, bool loop, Result openResult, std::unique_ptr<Mp3Decoder> decoder)
    : Owner(owner), Loop(loop), OpenResult(openResult), Decoder(std::move(decoder)) {}

Result Sound::Release() {
  Owner.ForgetSound(this);  // frees this Sound
  return Result::Ok;
}

Result Sound::GetLength(unsigned* length, unsigned timeUnit) {
  if (!length || timeUnit != TimeUnitMs) return Result::InvalidCall;
  if (!Decoder) {
    *length = 0;
    return OpenResult;
  }
  *length = static_cast<unsigned>(Decoder->LengthFrames() * 1000 / Mp3Decoder::FrameRate);
  return Result::Ok;
}

void Channel::Start(Sound* sound, int64_t frame) {
  Playing = sound;
  const bool audible = Owner.Device != 0 && sound->Decoder;
  if (sound->Decoder) {
    const int64_t length = sound->Decoder->LengthFrames();
    sound->Decoder->Seek(sound->Loop && length > 0 ? frame % length : frame);
  }
  std::lock_guard<std::mutex> lock(ClockLock);
  if (audible) {
    Clock.RestartOnDevice(frame, NowNs());
  } else {
    Clock.RestartOnWallClock(frame, NowNs());
  }
}

Result Channel::SetPosition(unsigned position, unsigned timeUnit) {
  if (timeUnit != TimeUnitMs || !Playing) return Result::InvalidCall;
  Owner.LockAudio();
  Start(Playing, static_cast<int64_t>(position) * Mp3Decoder::FrameRate / 1000);
  Owner.UnlockAudio();
  return Result::Ok;
}

Result Channel::GetPosition(unsigned* position, unsigned timeUnit) {
  if (!position || timeUnit != TimeUnitMs) return Result::InvalidCall;
  if (!Playing) {
    *position = 0;
    return Result::InvalidCall;
  }
  int64_t played = 0;
  {
    std::lock_guard<std::mutex> lock(ClockLock);
    played = Clock.Played(NowNs());
  }
  *position = static_cast<unsigned>(played * 1000 / Mp3Decoder::FrameRate);
  return Result::Ok;
}

void Channel::Fill(int16_t* out, size_t frames) {
  Mp3Decoder* decoder = Playing->Decoder.get();
  size_t decoded = decoder ? decoder->Read(out, frames, Playing->Loop) : 0;
  std::memset(out + decoded * Mp3Decoder::Channels, 0, (frames - decoded) * FrameBytes);
  // At the end of a stream played once the clock stops with the music. After a decode
  // error the silence is counted as played, so the picture runs on instead of freezing.
  const bool countDecoded = decoder && !decoder->Failed();
  const int64_t counted = countDecoded ? static_cast<int64_t>(decoded) : static_cast<int64_t>(frames);
  std::lock_guard<std::mutex> lock(ClockLock);
  Clock.HandOver(counted, NowNs());
}

}  // namespace sound
