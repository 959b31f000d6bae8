// The outcome of opening music with Mp3Decoder (sound/Mp3Decoder.h). Header only; shared by
// the sound layer and the tools that decode music.
#pragma once

namespace sound {

enum class Result {
  Ok,
  FileNotFound,  // the music file could not be read (missing, unreadable)
  BadFormat,     // the file holds no MPEG audio that decodes
};

}  // namespace sound
