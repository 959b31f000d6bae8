// MusicSamples: the decoder run to the end of the stream once, at build time, so that the
// spectrum at a time is the same in every program whatever the audio device does.
#include "sound/MusicSamples.h"

#include <cstdint>

#include "sound/Mp3Decoder.h"

namespace sound {

Result DecodeMusicSamples(const std::string& path, MusicSamples* samples, std::string* error) {
  samples->Mono.clear();
  Mp3Decoder decoder;
  const Result opened = decoder.OpenFile(path, error);
  if (opened != Result::Ok) return opened;
  samples->Mono.reserve(static_cast<size_t>(decoder.LengthFrames()));
  constexpr size_t ChunkFrames = 4096;
  int16_t chunk[ChunkFrames * Mp3Decoder::Channels];
  size_t got = 0;
  while ((got = decoder.Read(chunk, ChunkFrames, false)) > 0) {
    for (size_t i = 0; i < got; ++i) {
      const float sum = static_cast<float>(chunk[2 * i]) + static_cast<float>(chunk[2 * i + 1]);
      samples->Mono.push_back(sum / 65536.0f);
    }
  }
  return Result::Ok;
}

}  // namespace sound
