// The outcome of every call of the sound layer (sound/SoundSystem.h and sound/Mp3Decoder.h).
// Header only; shared by the sound layer, the demo driver and the tools that decode music.
#pragma once

namespace sound {

enum class Result {
  Ok,
  FileNotFound,  // the music file could not be read (missing, unreadable)
  BadFormat,     // the file holds no MPEG audio that decodes
  NoDevice,      // no audio device could be opened; playback runs silently on the wall clock
  InvalidCall,   // a call out of order or with an argument the layer does not support
};

}  // namespace sound
