// MusicSamples: the whole music decoded once, as the mono mix of its 44100 Hz stereo, for
// what must see the music at any position without the audio device (the spectrum).
// Built with the production (production/); read by sound/Spectrum.
#pragma once

#include <string>
#include <vector>

#include "sound/Result.h"

namespace sound {

struct MusicSamples {
  static constexpr int Rate = 44100;
  std::vector<float> Mono;  // (left + right) / 2, full scale at +-1; empty: no music
};

// Decodes the MP3 `path` whole into `samples` (replacing what it held). FileNotFound or
// BadFormat with the cause in `error`; a decode error part-way keeps what decoded before it.
Result DecodeMusicSamples(const std::string& path, MusicSamples* samples, std::string* error);

}  // namespace sound
